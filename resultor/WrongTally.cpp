/*
 * Counts wrong answers per question over a set of records and formats a record's wrong positions
 * for display. Both forms of buildWrongTally start from a row of zeros and pass each record's
 * positions to the same counting template.
 */
#include "WrongTally.h"

#include <QStringList>

namespace {

std::vector<int> emptyTally(int questionCount)
{
    // A negative count gives an empty tally; converted to size_t it would ask for a huge one.
    return std::vector<int>(questionCount > 0 ? static_cast<std::size_t>(questionCount) : 0, 0);
}

template <typename Positions> void count(std::vector<int> &tally, const Positions &wrongPositions)
{
    const auto questionCount = static_cast<unsigned>(tally.size());
    int *const counts = tally.data();
    for (const std::int16_t position : wrongPositions) {
        // Read unsigned, a negative position lies past every bank: one comparison checks both ends.
        const unsigned index = static_cast<std::uint16_t>(position);
        // In a bank of 40, position 39 counts for the last question, while 40 and -1, read as
        // 65535, are passed over.
        if (index < questionCount)
            ++counts[index];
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

std::vector<int> buildWrongTally(const ExamData::TestRecordList &records, int questionCount)
{
    std::vector<int> tally = emptyTally(questionCount);
    for (int position = 0; position < records.count(); ++position)
        count(tally, records.wrongQuestions(position));
    return tally;
}

QString wrongQuestionNumbers(const std::vector<std::int16_t> &positions)
{
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(positions.size()));
    // The sum is computed as int, so even position 32767 becomes 32768 without overflow.
    for (const std::int16_t position : positions)
        numbers.append(QString::number(position + 1));
    return numbers.join(QStringLiteral(", "));
}
