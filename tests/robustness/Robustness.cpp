/*
 * Makes repeatable exam data, reads and writes the files of a data folder, and turns their state
 * into values that compare with ==. A folder can be viewed as raw bytes, through takeSnapshot, or
 * as the library loads it, through describeBank and describeResults, which give load errors as
 * text too. The scoped classes change settings held outside themselves and reset them on
 * destruction, while SharedLockHolder keeps a lock in a forked child that it steers through two
 * pipes.
 */
#include "Robustness.h"

#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <utility>

using namespace ExamData;

namespace Robustness {

namespace {

QString filePath(const ExamData::DataFolderPath &folder, const char *fileName)
{
    return QString::fromStdString(folder.filePath(fileName));
}

QString joined(const std::vector<std::int16_t> &positions)
{
    QStringList texts;
    for (const std::int16_t position : positions)
        texts << QString::number(position);
    return texts.join(QLatin1Char(','));
}

} // namespace

const char *dataFileName(Operation operation)
{
    return operation == Operation::Save ? ExamData::QuestionBankFile::FileName
                                        : ExamData::ResultsFile::FileName;
}

// Number 10 gives "Jürgen", "Çelik-10", "11/11/2024", a time of 60070 and the wrong questions 1,
// 4, 7 and 10. Numbers should not be negative, as a negative remainder cast to size_t asks for a
// huge string.
TestRecord sampleRecord(int number)
{
    TestRecord record;
    record.employeeNumber = number;
    record.firstName = "Jürgen" + std::string(static_cast<std::size_t>(number % 5), 'a');
    record.lastName = "Çelik-" + std::to_string(number);
    record.finishDate = std::to_string(1 + number % 28) + "/" + std::to_string(1 + number % 12) + "/2024";
    record.totalTime = 60000 + number * 7;
    for (int i = 0; i < number % 6; ++i)
        record.wrongQuestions.push_back(static_cast<std::int16_t>(i * 3 + number % 3));
    return record;
}

// The tag joins variant and index, so banks of different variants differ in every question:
// variant 2 starts with "2.0". One answer is left empty on purpose of coverage, and the correct
// answer cycles through 0 to 3.
std::vector<QuestionRecord> sampleBank(int count, int variant)
{
    std::vector<QuestionRecord> bank;
    for (int i = 0; i < count; ++i) {
        const std::string tag = std::to_string(variant) + "." + std::to_string(i);
        bank.push_back({"Frage " + tag + " – wie viel kostet €?",
                        {"ä " + tag, "b", "", "d" + tag},
                        static_cast<std::uint8_t>(i % 4)});
    }
    return bank;
}

// An absent or unopenable file gives nullopt, which stays distinct from an empty file's empty
// array.
std::optional<QByteArray> readBytes(const ExamData::DataFolderPath &folder, const char *fileName)
{
    QFile file(filePath(folder, fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

void writeBytes(const ExamData::DataFolderPath &folder, const char *fileName, const QByteArray &bytes)
{
    QFile file(filePath(folder, fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

Snapshot takeSnapshot(const ExamData::DataFolderPath &folder)
{
    Snapshot snapshot;
    const QDir dir(QString::fromStdString(folder.native()));
    const auto entries =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // Links come first because lstat does not follow them and would report them below as not
        // regular.
        if (entry.isSymLink()) {
            snapshot.insert(entry.fileName(), "-> " + entry.symLinkTarget().toUtf8());
            continue;
        }
        // Zeroed so that a failed lstat still yields a defined text, with mode 0. The check comes
        // before the open because opening a named pipe for reading could block.
        struct stat status {};
        if (lstat(QFile::encodeName(entry.filePath()).constData(), &status) != 0
            || !S_ISREG(status.st_mode)) {
            snapshot.insert(entry.fileName(),
                            "<not a regular file, mode " + QByteArray::number(status.st_mode, 8) + ">");
            continue;
        }
        QFile file(entry.filePath());
        snapshot.insert(entry.fileName(),
                        file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return snapshot;
}

QString describe(const std::vector<QuestionRecord> &bank)
{
    QStringList texts;
    for (const QuestionRecord &question : bank) {
        // An empty answer keeps its place between two separators, as in "b||d2.0".
        QStringList fields{QString::fromStdString(question.questionText)};
        for (const std::string &answer : question.answerText)
            fields << QString::fromStdString(answer);
        fields << QString::number(question.correctAnswer);
        texts << fields.join(QLatin1Char('|'));
    }
    return QStringLiteral("bank [%1]").arg(texts.join(QStringLiteral("; ")));
}

QString describe(const std::optional<std::vector<TestRecord>> &records)
{
    if (!records)
        return QStringLiteral("absent");
    QStringList texts;
    for (const TestRecord &record : *records) {
        // Each arg call fills the lowest markers still left, so the calls must follow the order of
        // the fields.
        texts << QStringLiteral("%1|%2|%3|%4|%5|%6")
                     .arg(record.employeeNumber)
                     .arg(QString::fromStdString(record.firstName), QString::fromStdString(record.lastName),
                          QString::fromStdString(record.finishDate))
                     .arg(record.totalTime)
                     .arg(joined(record.wrongQuestions));
    }
    return QStringLiteral("records [%1]").arg(texts.join(QStringLiteral("; ")));
}

QString describeBank(const ExamData::DataFolderPath &folder)
{
    try {
        return describe(QuestionBankFile::loadQuestionBank(folder).questions());
    } catch (const DataFileError &error) {
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

QString describeResults(const ExamData::DataFolderPath &folder)
{
    try {
        const auto records = ResultsFile::loadTestRecords(folder);
        // No results file becomes "absent", whereas a loaded but empty list becomes "records []".
        return describe(records ? std::optional(records->records()) : std::nullopt);
    } catch (const DataFileError &error) {
        return QStringLiteral("error: ") + QString::fromUtf8(error.what());
    }
}

ScopedHook::ScopedHook(FileSteps::Hook hook)
{
    FileSteps::setHook(std::move(hook));
}

ScopedHook::~ScopedHook()
{
    // Sets an empty hook, not the one before, so an inner ScopedHook also ends the outer one's
    // effect.
    FileSteps::setHook({});
}

const char *stepName(FileSteps::Step step)
{
    switch (step) {
    case FileSteps::Step::Open:
        return "Open";
    case FileSteps::Step::Read:
        return "Read";
    case FileSteps::Step::Write:
        return "Write";
    case FileSteps::Step::Flush:
        return "Flush";
    case FileSteps::Step::Rename:
        return "Rename";
    case FileSteps::Step::Unlink:
        return "Unlink";
    case FileSteps::Step::Close:
        return "Close";
    case FileSteps::Step::Lock:
        return "Lock";
    case FileSteps::Step::Map:
        return "Map";
    }
    return "?";
}

// Returns only once the child has reported its lock or ended, so callers must check holding before
// relying on the lock.
SharedLockHolder::SharedLockHolder(const std::string &path)
{
    int ready[2];
    if (pipe(ready) != 0 || pipe(m_releasePipe) != 0)
        qFatal("no pipe");
    m_child = fork();
    if (m_child == 0) {
        const int file = open(path.c_str(), O_RDONLY);
        char signal = 'x';
        // The byte is sent only after flock succeeds; on failure the child exits without sending
        // it.
        if (file < 0 || flock(file, LOCK_SH) != 0 || write(ready[1], &signal, 1) != 1)
            _exit(1);
        // Blocks here, keeping the lock, until release sends a byte. _exit skips the exit handlers
        // and buffers inherited from the test program.
        _exit(read(m_releasePipe[0], &signal, 1) == 1 ? 0 : 1);
    }
    // With the parent's write end closed, a child that exits early, or a failed fork, makes the
    // read return 0 instead of blocking forever.
    close(ready[1]);
    char signal = 0;
    holding = read(ready[0], &signal, 1) == 1;
    close(ready[0]);
}

SharedLockHolder::~SharedLockHolder()
{
    release();
}

void SharedLockHolder::release()
{
    // Makes a second call harmless, such as the destructor's after an explicit release, and covers
    // a failed fork.
    if (m_child <= 0)
        return;
    const char signal = 'x';
    if (write(m_releasePipe[1], &signal, 1) != 1)
        qFatal("cannot release the lock holder");
    // Waiting for the child's exit means its lock is gone when release returns; the exchange marks
    // the child as finished.
    waitpid(std::exchange(m_child, -1), nullptr, 0);
    close(m_releasePipe[0]);
    close(m_releasePipe[1]);
}

ScopedLockWait::ScopedLockWait(LockWait wait)
{
    setLockWait(std::move(wait));
}

ScopedLockWait::~ScopedLockWait()
{
    // Like ScopedHook, this does not bring back an outer object's wait.
    setLockWait({});
}

} // namespace Robustness
