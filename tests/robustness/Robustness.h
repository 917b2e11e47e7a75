#pragma once

#include "FileSteps.h"
#include "QuestionRecord.h"
#include "TestRecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <string>
#include <vector>

// Shared pieces of the robustness tests: sample records, folder snapshots and a hook that is
// always taken out again.
namespace Robustness {

// A record that differs from every other number's in each field and in its length, with text
// bytes above 127.
ExamData::TestRecord SampleRecord(int number);
std::vector<ExamData::QuestionRecord> SampleBank(int count, int variant);

std::optional<QByteArray> ReadBytes(const std::string &folder, const char *fileName);
void WriteBytes(const std::string &folder, const char *fileName, const QByteArray &bytes);

// Every entry of the folder with its bytes (a symbolic link as "-> target", anything else that
// is not a regular file by its mode, unopened).
using Snapshot = QMap<QString, QByteArray>;
Snapshot TakeSnapshot(const std::string &folder);

// The folder's data as a reader of this library sees it, as text for comparisons.
QString DescribeBank(const std::string &folder);
QString DescribeResults(const std::string &folder);
QString Describe(const std::vector<ExamData::QuestionRecord> &bank);
QString Describe(const std::optional<std::vector<ExamData::TestRecord>> &records);

// Installs a hook for its lifetime.
class ScopedHook {
public:
    explicit ScopedHook(ExamData::FileSteps::Hook hook);
    ~ScopedHook();
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;
};

const char *StepName(ExamData::FileSteps::Step step);

} // namespace Robustness
