#pragma once

#include "QuestionRecord.h"
#include "TestRecord.h"
#include "TestRecordList.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>
#include <string>

// Small helpers shared by the data-file tests: a fresh folder per test, whole-file reads and
// writes, and readable records in failure messages.
namespace DataTest {

inline QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A fresh, empty data folder, removed again when the test ends.
class Folder {
public:
    Folder() : dir_(std::make_unique<QTemporaryDir>()) {}

    bool IsValid() const { return dir_->isValid(); }
    std::string Path() const { return dir_->path().toStdString(); }
    QString File(const char *name) const { return dir_->filePath(QString::fromLatin1(name)); }

    QByteArray Read(const char *name) const
    {
        QFile file(File(name));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return file.readAll();
    }

    bool Write(const char *name, const QByteArray &bytes) const
    {
        QFile file(File(name));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    bool Exists(const char *name) const { return QFile::exists(File(name)); }

    // The names in the folder, sorted, hidden ones included.
    QStringList Entries() const
    {
        return QDir(dir_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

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
