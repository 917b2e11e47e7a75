#include "ItemStatistics.h"

#include "WrongTally.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// What the correlation of one question needs, summed over the counted exams. With x the
// question's right (1) or wrong (0) and t the exam's number of right answers, the rest score is
// y = t - x, and all sums of x and y follow from these.
// The sums are kept exact: even 32767 exams of 32767 questions keep every product within 64 bits.
struct Sums {
    std::int64_t exams = 0;
    std::int64_t total = 0;        // sum of t
    std::int64_t totalSquares = 0; // sum of t * t
};

// A question named twice in one record, which only a damaged file holds, would count twice.
bool namesEachQuestionOnce(const ExamData::TestRecord &record)
{
    std::vector<std::int16_t> positions = record.wrongQuestions;
    std::sort(positions.begin(), positions.end());
    return std::adjacent_find(positions.begin(), positions.end()) == positions.end();
}

std::vector<ExamData::TestRecord> scorableRecords(const ResultsSnapshot &results)
{
    std::vector<ExamData::TestRecord> scorable;
    for (const ExamData::TestRecord &record : results.records) {
        if (recordPercent(results, record) && namesEachQuestionOnce(record))
            scorable.push_back(record);
    }
    return scorable;
}

// Pearson's r of x and y from their sums; none when either does not vary.
std::optional<double> correlation(std::int64_t n, std::int64_t sumX, std::int64_t sumXX, std::int64_t sumY,
                                  std::int64_t sumYY, std::int64_t sumXY)
{
    const std::int64_t varianceX = n * sumXX - sumX * sumX;
    const std::int64_t varianceY = n * sumYY - sumY * sumY;
    if (varianceX <= 0 || varianceY <= 0)
        return std::nullopt;
    return static_cast<double>(n * sumXY - sumX * sumY)
           / std::sqrt(static_cast<double>(varianceX) * static_cast<double>(varianceY));
}

// x = 1 for the exams that answered right: sum x = sum x * x = right, and with `wrongTotal` the
// sum of t over the exams that answered wrongly, sum x * t = total - wrongTotal.
std::optional<double> restCorrelation(const Sums &sums, std::int64_t right, std::int64_t wrongTotal)
{
    const std::int64_t sumXT = sums.total - wrongTotal;
    const std::int64_t sumY = sums.total - right;
    const std::int64_t sumXY = sumXT - right;
    const std::int64_t sumYY = sums.totalSquares - 2 * sumXT + right;
    return correlation(sums.exams, right, right, sumY, sumYY, sumXY);
}

// How far a question is from what the trainer wants, for the order: lower is worse.
double discriminationRank(const QuestionStatistics &question)
{
    return question.discrimination.value_or(0);
}

double facilityDistance(const QuestionStatistics &question)
{
    if (question.facility > EasyFacility)
        return question.facility - EasyFacility;
    if (question.facility < HardFacility)
        return HardFacility - question.facility;
    return 0;
}

bool worseFirst(const QuestionStatistics &a, const QuestionStatistics &b)
{
    if (a.flagged() != b.flagged())
        return a.flagged();
    if (!a.flagged())
        return false;
    if (discriminationRank(a) != discriminationRank(b))
        return discriminationRank(a) < discriminationRank(b);
    return facilityDistance(a) > facilityDistance(b);
}

} // namespace

bool QuestionStatistics::tooEasy() const
{
    return facility > EasyFacility;
}

bool QuestionStatistics::tooHard() const
{
    return facility < HardFacility;
}

bool QuestionStatistics::pointsAtKey() const
{
    return discrimination && *discrimination < 0;
}

bool QuestionStatistics::separatesPoorly() const
{
    return discrimination && *discrimination >= 0 && *discrimination < PoorDiscrimination;
}

std::vector<QuestionStatistics> itemStatistics(const ResultsSnapshot &results)
{
    const std::vector<ExamData::TestRecord> records = scorableRecords(results);
    if (records.empty())
        return {};
    const int questionCount = results.questionCount;
    const std::vector<int> tally = buildWrongTally(records, questionCount);
    Sums sums;
    std::vector<std::int64_t> wrongTotals(tally.size(), 0);
    for (const ExamData::TestRecord &record : records) {
        const std::int64_t total = questionCount - record.wrongCount();
        sums.exams += 1;
        sums.total += total;
        sums.totalSquares += total * total;
        for (const std::int16_t position : record.wrongQuestions)
            wrongTotals[static_cast<std::size_t>(position)] += total;
    }
    std::vector<QuestionStatistics> statistics;
    statistics.reserve(tally.size());
    for (std::size_t position = 0; position < tally.size(); ++position) {
        QuestionStatistics question;
        question.position = static_cast<int>(position);
        question.exams = static_cast<int>(records.size());
        question.wrong = tally[position];
        const std::int64_t right = question.exams - question.wrong;
        question.facility = static_cast<double>(right) / question.exams;
        question.discrimination = restCorrelation(sums, right, wrongTotals[position]);
        statistics.push_back(question);
    }
    std::stable_sort(statistics.begin(), statistics.end(), worseFirst);
    return statistics;
}

QString flagsText(const QuestionStatistics &question)
{
    QStringList reasons;
    if (question.pointsAtKey())
        reasons << QString::fromLatin1(KeyFlagText);
    if (question.tooEasy())
        reasons << QStringLiteral("too easy");
    if (question.tooHard())
        reasons << QStringLiteral("too hard");
    if (question.separatesPoorly())
        reasons << QStringLiteral("low discrimination");
    return reasons.join(QStringLiteral(", "));
}

QStringList itemStatisticsNotes()
{
    return {
        QStringLiteral("Facility: the share of the exams that answered the question right. Flagged above "
                       "%1 (too easy to tell anyone apart) and below %2 (too hard, unclear or wrongly "
                       "keyed).")
            .arg(EasyFacility)
            .arg(HardFacility),
        QStringLiteral("Discrimination: the corrected item-total correlation, the correlation of the "
                       "question's right or wrong with the number of the other questions answered right. "
                       "Flagged below %1; a negative value means stronger exams missed it more often, which "
                       "most often comes of a wrong answer marked as the correct one: such a question is "
                       "flagged \"%2\" and listed first. None when every exam answered the question "
                       "alike.")
            .arg(PoorDiscrimination)
            .arg(QString::fromLatin1(KeyFlagText)),
        QStringLiteral("Counted: the results that the bank as it is now can score. The results file stores "
                       "no chosen answer, so wrong answers cannot be told apart; and a result recorded "
                       "before the bank changed counts against today's questions."),
    };
}
