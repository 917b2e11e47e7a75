#pragma once

#include "FileSteps.h"
#include "LockWait.h"
#include "QuestionRecord.h"
#include "TestRecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <sys/types.h>
#include <string>
#include <vector>

// Shared pieces of the robustness tests: sample records, folder snapshots and a hook that is
// always taken out again.
namespace Robustness {

// The library's three writing operations: saving the bank, appending a result, removing one.
enum class Operation { Save, Append, Remove };

// The data file that the operation writes.
const char *DataFileName(Operation operation);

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

// A program that may only read the file and holds a shared lock on it, in a child process, until
// Release.
class SharedLockHolder {
public:
    explicit SharedLockHolder(const std::string &path);
    ~SharedLockHolder();
    SharedLockHolder(const SharedLockHolder &) = delete;
    SharedLockHolder &operator=(const SharedLockHolder &) = delete;

    void Release();

    bool Holding = false;

private:
    pid_t Child = -1;
    int ReleasePipe[2] = {-1, -1};
};

// Sets the lock wait for its lifetime, then the default again.
class ScopedLockWait {
public:
    explicit ScopedLockWait(ExamData::LockWait wait);
    ~ScopedLockWait();
    ScopedLockWait(const ScopedLockWait &) = delete;
    ScopedLockWait &operator=(const ScopedLockWait &) = delete;
};

} // namespace Robustness
