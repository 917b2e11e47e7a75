#pragma once

#include "QuestionRecord.h"
#include "TestRecord.h"
#include "TestRecordList.h"
#include "TestFolder.h"

#include <QByteArray>
#include <QTest>

#include <optional>
#include <vector>
#include <string>

// Small helpers shared by the data-file tests: byte fixtures and readable records in failure messages.
namespace DataTest {

inline QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The bytes 1 to 255 in order: every value a zero-terminated text can hold.
inline std::string AllNonZeroBytes()
{
    std::string bytes;
    for (int value = 1; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

// The records of a load, decoded, to compare with the records expected.
inline std::optional<std::vector<ExamData::TestRecord>> Decoded(const std::optional<ExamData::TestRecordList> &list)
{
    if (!list)
        return std::nullopt;
    return list->Records();
}

} // namespace DataTest

namespace ExamData {

inline char *toString(const QuestionRecord &question)
{
    QByteArray text = "QuestionRecord(" + QByteArray::fromStdString(question.QuestionText);
    for (const std::string &answer : question.AnswerText)
        text += " | " + QByteArray::fromStdString(answer);
    text += " | correct " + QByteArray::number(question.CorrectAnswer) + ")";
    return qstrdup(text.constData());
}

inline char *toString(const TestRecord &record)
{
    QByteArray text = "TestRecord(" + QByteArray::number(record.EmployeeNumber) + ", "
                      + QByteArray::fromStdString(record.FirstName) + " " + QByteArray::fromStdString(record.LastName)
                      + ", " + QByteArray::fromStdString(record.FinishDate) + ", "
                      + QByteArray::number(record.TotalTime) + " ms, wrong";
    for (const std::int16_t position : record.WrongQuestions)
        text += " " + QByteArray::number(position);
    text += ")";
    return qstrdup(text.constData());
}

} // namespace ExamData
