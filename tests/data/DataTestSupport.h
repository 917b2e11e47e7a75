#pragma once

#include "FileSteps.h"
#include "QuestionRecord.h"
#include "TestFolder.h"
#include "TestRecord.h"
#include "TestRecordList.h"

#include <QByteArray>
#include <QTest>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

// Small helpers shared by the data-file tests: byte fixtures and readable records in failure messages.
namespace DataTest {

inline QByteArray hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The bytes 1 to 255 in order: every value a zero-terminated text can hold.
inline std::string allNonZeroBytes()
{
    std::string bytes;
    for (int value = 1; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

// The records of a load, decoded, to compare with the records expected.
inline std::optional<std::vector<ExamData::TestRecord>>
decoded(const std::optional<ExamData::TestRecordList> &list)
{
    if (!list)
        return std::nullopt;
    return list->records();
}

// The data files are read in blocks, as on a network file system, instead of mapped, while the
// object lives.
class ReadInsteadOfMapped {
public:
    explicit ReadInsteadOfMapped(bool read)
    {
        if (read)
            ExamData::FileSteps::setHook([](ExamData::FileSteps::Step step, const std::string &) {
                return step == ExamData::FileSteps::Step::Map ? ENODEV : 0;
            });
    }
    ReadInsteadOfMapped(const ReadInsteadOfMapped &) = delete;
    ReadInsteadOfMapped &operator=(const ReadInsteadOfMapped &) = delete;
    ~ReadInsteadOfMapped() { ExamData::FileSteps::setHook({}); }
};

} // namespace DataTest

namespace ExamData {

inline char *toString(const QuestionRecord &question)
{
    QByteArray text = "QuestionRecord(" + QByteArray::fromStdString(question.questionText);
    for (const std::string &answer : question.answerText)
        text += " | " + QByteArray::fromStdString(answer);
    text += " | correct " + QByteArray::number(question.correctAnswer) + ")";
    return qstrdup(text.constData());
}

inline char *toString(const TestRecord &record)
{
    QByteArray text = "TestRecord(" + QByteArray::number(record.employeeNumber) + ", "
                      + QByteArray::fromStdString(record.firstName) + " "
                      + QByteArray::fromStdString(record.lastName) + ", "
                      + QByteArray::fromStdString(record.finishDate) + ", "
                      + QByteArray::number(record.totalTime) + " ms, wrong";
    for (const std::int16_t position : record.wrongQuestions)
        text += " " + QByteArray::number(position);
    text += ")";
    return qstrdup(text.constData());
}

} // namespace ExamData
