#include "WrongTally.h"

#include <QStringList>

namespace {

std::vector<int> emptyTally(int questionCount)
{
    return std::vector<int>(questionCount > 0 ? static_cast<std::size_t>(questionCount) : 0, 0);
}

void count(std::vector<int> &tally, std::span<const std::int16_t> wrongPositions)
{
    const auto questionCount = static_cast<int>(tally.size());
    for (const std::int16_t position : wrongPositions) {
        if (position >= 0 && position < questionCount)
            ++tally[static_cast<std::size_t>(position)];
    }
}

} // namespace

std::vector<int> buildWrongTally(const std::vector<ExamData::TestRecord> &records, int questionCount)
{
    std::vector<int> tally = emptyTally(questionCount);
    for (const ExamData::TestRecord &record : records)
        count(tally, record.wrongQuestions);
    return tally;
}

std::vector<int> buildWrongTally(std::span<const std::int16_t> wrongPositions, int questionCount)
{
    std::vector<int> tally = emptyTally(questionCount);
    count(tally, wrongPositions);
    return tally;
}

QString wrongQuestionNumbers(const std::vector<std::int16_t> &positions)
{
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(positions.size()));
    for (const std::int16_t position : positions)
        numbers.append(QString::number(position + 1));
    return numbers.join(QStringLiteral(", "));
}
