/*
 * Loads the question bank and the test records into one snapshot, and derives from it the text of
 * a question and the percentage of a record. A count alone is read when the question texts are not
 * wanted.
 */
#include "ResultsSnapshot.h"

#include "ExamScore.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <algorithm>

ResultsSnapshot readResults(const ExamData::DataFolderPath &folder, QuestionTexts texts)
{
    ResultsSnapshot results;
    if (texts == QuestionTexts::Read) {
        results.questions = ExamData::QuestionBankFile::loadQuestionBank(folder).questions();
        results.questionCount = static_cast<int>(results.questions.size());
    } else {
        results.questionCount = ExamData::QuestionBankFile::readQuestionCount(folder);
    }
    if (auto records = ExamData::ResultsFile::loadTestRecords(folder))
        results.records = records->records();
    return results;
}

QString employeeNumberText(std::int32_t number)
{
    // Only numbers from 0 to 999999 are padded: -5 would otherwise become "0000-5".
    if (number < 0 || number > 999999)
        return QString::number(number);
    return QString::number(number).rightJustified(6, QLatin1Char('0'));
}

QString questionText(const ResultsSnapshot &results, int position)
{
    // The bound is the size of the vector, since questionCount can be positive while no questions
    // were loaded.
    if (position < 0 || static_cast<std::size_t>(position) >= results.questions.size())
        return {};
    return QString::fromStdString(results.questions[static_cast<std::size_t>(position)].questionText);
}

std::optional<double> recordPercent(const ResultsSnapshot &results, const ExamData::TestRecord &record)
{
    const int count = results.questionCount;
    const bool fits =
        std::all_of(record.wrongQuestions.begin(), record.wrongQuestions.end(),
                    [count](std::int16_t position) { return position >= 0 && position < count; });
    // A record without wrong positions passes the range test, so an empty bank needs its own
    // check.
    if (count <= 0 || !fits || record.wrongCount() > count)
        return std::nullopt;
    return scorePercent(count, record.wrongCount());
}
