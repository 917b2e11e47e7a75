#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using ExamData::QuestionRecord;
using ExamData::TestRecord;

namespace {

// The first bank or the first result, and the two replacements: a bank save and a removal.
enum class Operation { SaveBank, Append, Remove };

TestRecord record(int number)
{
    return TestRecord{number, "Ann", "Lee", "3/4/2024", 1000, {}};
}

// An empty bank and two results, so that every operation replaces a file that is there.
void storeBankAndTwoResults(const ExamData::DataFolderPath &folder)
{
    ExamData::QuestionBankFile::saveQuestionBank(folder, {});
    ExamData::ResultsFile::appendTestRecord(folder, record(1));
    ExamData::ResultsFile::appendTestRecord(folder, record(2));
}

const char *fileOf(Operation operation)
{
    return operation == Operation::SaveBank ? ExamData::QuestionBankFile::FileName
                                            : ExamData::ResultsFile::FileName;
}

void run(Operation operation, const ExamData::DataFolderPath &folder)
{
    switch (operation) {
    case Operation::SaveBank:
        ExamData::QuestionBankFile::saveQuestionBank(folder, {QuestionRecord{}});
        break;
    case Operation::Append:
        ExamData::ResultsFile::appendTestRecord(folder, record(1));
        break;
    case Operation::Remove:
        ExamData::ResultsFile::removeTestRecord(folder, 0, record(1));
        break;
    }
}

struct stat statusOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        qWarning("cannot stat %s", qPrintable(path));
    return status;
}

// Sets the umask for one test and puts the old one back.
class Umask {
public:
    explicit Umask(mode_t mask)
        : m_old(::umask(mask))
    {
    }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;
    ~Umask() { ::umask(m_old); }

private:
    const mode_t m_old;
};

} // namespace

class PermissionsTest : public QObject {
    Q_OBJECT

private slots:
    void newFileGetsFolderBits_data();
    void newFileGetsFolderBits();
    void emptyFileThatWasThereKeepsItsBits();
    void replacementKeepsPermissions_data();
    void replacementKeepsPermissions();
    void replacementKeepsOwnerAsRoot_data();
    void replacementKeepsOwnerAsRoot();
    void mayAppend_data();
    void mayAppend();
};

void PermissionsTest::newFileGetsFolderBits_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("folderMode");

    for (const auto &[name, operation] :
         {std::pair{"first bank", Operation::SaveBank}, std::pair{"first result", Operation::Append}}) {
        for (const int mode : {02775, 0755, 0700, 0777, 0730}) {
            QTest::addRow("%s, folder %o", name, mode) << int(operation) << mode;
        }
    }
}

// Whatever the umask, a file made anew can be read and written by whoever may do so with the
// folder; execute and set-ID bits never reach it.
void PermissionsTest::newFileGetsFolderBits()
{
    QFETCH(int, operation);
    QFETCH(int, folderMode);

    TestFolder folder;
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), mode_t(folderMode)) == 0);
    {
        const Umask restrictive(077);
        run(Operation(operation), folder.dataFolder());
    }
    const struct stat status = statusOf(folder.filePath(QString::fromLatin1(fileOf(Operation(operation)))));
    QCOMPARE(status.st_mode & 07777, mode_t(folderMode) & 0666);
    QCOMPARE(status.st_gid, statusOf(folder.path()).st_gid);
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0700) == 0);
}

// An empty results file that someone else made is written to but never opened up to the folder.
void PermissionsTest::emptyFileThatWasThereKeepsItsBits()
{
    TestFolder folder;
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0777) == 0);
    const QString results = folder.filePath(QString::fromLatin1(ExamData::ResultsFile::FileName));
    QFile file(results);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(::chmod(QFile::encodeName(results).constData(), 0600) == 0);

    run(Operation::Append, folder.dataFolder());
    QCOMPARE(statusOf(results).st_mode & 07777, mode_t(0600));
    QCOMPARE(ExamData::ResultsFile::loadTestRecords(folder.dataFolder())->count(), 1);
    QVERIFY(::chmod(QFile::encodeName(folder.path()).constData(), 0700) == 0);
}

void PermissionsTest::replacementKeepsPermissions_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("fileMode");

    for (const auto &[name, operation] :
         {std::pair{"bank saved", Operation::SaveBank}, std::pair{"result removed", Operation::Remove}}) {
        for (const int mode : {0664, 0640, 0600, 0660}) {
            QTest::addRow("%s, file %o", name, mode) << int(operation) << mode;
        }
    }
}

// The new file takes the old one's permission bits, also when they are narrower or wider than
// the folder's, and the group stays.
void PermissionsTest::replacementKeepsPermissions()
{
    QFETCH(int, operation);
    QFETCH(int, fileMode);

    TestFolder folder;
    const ExamData::DataFolderPath path = folder.dataFolder();
    storeBankAndTwoResults(path);
    const QString file = folder.filePath(QString::fromLatin1(fileOf(Operation(operation))));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)) == 0);
    const struct stat before = statusOf(file);
    {
        const Umask restrictive(077);
        run(Operation(operation), path);
    }
    const struct stat after = statusOf(file);
    QVERIFY(after.st_ino != before.st_ino);
    QCOMPARE(after.st_mode & 07777, mode_t(fileMode));
    QCOMPARE(after.st_gid, before.st_gid);
}

void PermissionsTest::replacementKeepsOwnerAsRoot_data()
{
    QTest::addColumn<int>("operation");

    QTest::newRow("bank saved") << int(Operation::SaveBank);
    QTest::newRow("result removed") << int(Operation::Remove);
}

// Root mending a file of somebody else's leaves it that person's, with their group.
void PermissionsTest::replacementKeepsOwnerAsRoot()
{
    QFETCH(int, operation);
    if (::geteuid() != 0)
        QSKIP("only root can give a file to another user; run the tests as root to check it");

    TestFolder folder;
    const ExamData::DataFolderPath path = folder.dataFolder();
    storeBankAndTwoResults(path);
    const QString file = folder.filePath(QString::fromLatin1(fileOf(Operation(operation))));
    constexpr uid_t somebody = 4242;
    constexpr gid_t someGroup = 4343;
    QVERIFY(::chown(QFile::encodeName(file).constData(), somebody, someGroup) == 0);
    run(Operation(operation), path);
    const struct stat after = statusOf(file);
    QCOMPARE(after.st_uid, somebody);
    QCOMPARE(after.st_gid, someGroup);
}

void PermissionsTest::mayAppend_data()
{
    QTest::addColumn<bool>("resultsPresent");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QString>("refused"); // empty: allowed; else the end of the refused path

    QTest::newRow("no file, writable folder") << false << 0755 << 0 << "";
    QTest::newRow("no file, read-only folder") << false << 0555 << 0 << "folder";
    QTest::newRow("no file, folder not searchable") << false << 0666 << 0 << "teststaken.dat";
    QTest::newRow("writable file, read-only folder") << true << 0555 << 0644 << "";
    QTest::newRow("read-only file") << true << 0755 << 0444 << "teststaken.dat";
    QTest::newRow("write-only file") << true << 0755 << 0200 << "teststaken.dat";
    QTest::newRow("folder gone") << false << -1 << 0 << "folder";
}

// Judged by the permission bits of this process: root may write everywhere, so only the rows
// that allow it say anything as root; the test with real users covers the others.
void PermissionsTest::mayAppend()
{
    QFETCH(bool, resultsPresent);
    QFETCH(int, folderMode);
    QFETCH(int, fileMode);
    QFETCH(QString, refused);
    if (::geteuid() == 0 && !refused.isEmpty() && folderMode >= 0)
        QSKIP("root may write to any file and folder; the test with real users refuses them");

    TestFolder base;
    const QString folder = base.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkdir(folder));
    const ExamData::DataFolderPath path(QFile::encodeName(folder).toStdString());
    const QString results = folder + QStringLiteral("/teststaken.dat");
    if (resultsPresent) {
        ExamData::ResultsFile::appendTestRecord(path, record(1));
        QVERIFY(::chmod(QFile::encodeName(results).constData(), mode_t(fileMode)) == 0);
    }
    if (folderMode < 0)
        QVERIFY(QDir().rmdir(folder));
    else
        QVERIFY(::chmod(path.native().c_str(), mode_t(folderMode)) == 0);

    QString message;
    try {
        ExamData::ResultsFile::checkMayAppend(path);
    } catch (const ExamData::FileSystemError &error) {
        message = QString::fromStdString(error.what());
        QCOMPARE(QString::fromStdString(error.path()), refused == QLatin1String("folder") ? folder : results);
    }
    if (folderMode >= 0)
        QVERIFY(::chmod(path.native().c_str(), 0700) == 0);
    QVERIFY2(message.isEmpty() == refused.isEmpty(), qPrintable(message));
}

QTEST_GUILESS_MAIN(PermissionsTest)
#include "PermissionsTest.moc"
