#include "WrongTally.h"

#include <QStringList>

std::vector<int> BuildWrongTally(const std::vector<ExamData::TestRecord> &records, int questionCount)
{
    std::vector<int> tally(questionCount > 0 ? static_cast<std::size_t>(questionCount) : 0, 0);
    for (const ExamData::TestRecord &record : records) {
        for (const std::int16_t position : record.WrongQuestions) {
            if (position >= 0 && position < questionCount)
                ++tally[static_cast<std::size_t>(position)];
        }
    }
    return tally;
}

QString WrongQuestionNumbers(const std::vector<std::int16_t> &positions)
{
    QStringList numbers;
    numbers.reserve(static_cast<qsizetype>(positions.size()));
    for (const std::int16_t position : positions)
        numbers.append(QString::number(position + 1));
    return numbers.join(QStringLiteral(", "));
}
