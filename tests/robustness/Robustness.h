#pragma once

#include "DataFolderPath.h"
#include "FileSteps.h"
#include "LockWait.h"
#include "QuestionRecord.h"
#include "TestRecord.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Shared pieces of the robustness tests: sample records, folder snapshots and a hook that is
// always taken out again.
namespace Robustness {

// The library's three writing operations: saving the bank, appending a result, removing one.
enum class Operation { Save, Append, Remove };

// The data file that the operation writes.
const char *dataFileName(Operation operation);

// A record that differs from every other number's in each field and in its length, with text
// bytes above 127.
ExamData::TestRecord sampleRecord(int number);
std::vector<ExamData::QuestionRecord> sampleBank(int count, int variant);

std::optional<QByteArray> readBytes(const ExamData::DataFolderPath &folder, const char *fileName);
void writeBytes(const ExamData::DataFolderPath &folder, const char *fileName, const QByteArray &bytes);

// Every entry of the folder with its bytes (a symbolic link as "-> target", anything else that
// is not a regular file by its mode, unopened).
using Snapshot = QMap<QString, QByteArray>;
Snapshot takeSnapshot(const ExamData::DataFolderPath &folder);

// The folder's data as a reader of this library sees it, as text for comparisons.
QString describeBank(const ExamData::DataFolderPath &folder);
QString describeResults(const ExamData::DataFolderPath &folder);
QString describe(const std::vector<ExamData::QuestionRecord> &bank);
QString describe(const std::optional<std::vector<ExamData::TestRecord>> &records);

// Installs a hook for its lifetime.
class ScopedHook {
public:
    explicit ScopedHook(ExamData::FileSteps::Hook hook);
    ~ScopedHook();
    ScopedHook(const ScopedHook &) = delete;
    ScopedHook &operator=(const ScopedHook &) = delete;
};

const char *stepName(ExamData::FileSteps::Step step);

// A program that may only read the file and holds a shared lock on it, in a child process, until
// Release.
class SharedLockHolder {
public:
    explicit SharedLockHolder(const std::string &path);
    ~SharedLockHolder();
    SharedLockHolder(const SharedLockHolder &) = delete;
    SharedLockHolder &operator=(const SharedLockHolder &) = delete;

    void release();

    bool holding = false;

private:
    pid_t m_child = -1;
    int m_releasePipe[2] = {-1, -1};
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
