#include "UserFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

void Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The files a user names for an export: what may be written, what is refused, and that a
// refusal or a failure leaves every file as it was.
class UserFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writesAndReplaces();
    void keepsTheBitsOfAReplacedFile();
    void refused_data();
    void refused();
    void readRefusesAPipe();

private:
    QString In(const QString &name) const { return Folder->filePath(name); }
    QStringList Names() const
    {
        return QDir(Folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    std::unique_ptr<QTemporaryDir> Folder;
    QString DataFolder;
};

void UserFileTest::init()
{
    Folder = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(Folder->path()).mkdir(QStringLiteral("data")));
    DataFolder = In(QStringLiteral("data"));
    Put(DataFolder + QStringLiteral("/questions.dat"), "bank");
    Put(DataFolder + QStringLiteral("/teststaken.dat"), "results");
    QVERIFY(QFile::link(QStringLiteral("data"), In(QStringLiteral("linked data"))));
    QVERIFY(QFile::link(QStringLiteral("data/teststaken.dat"), In(QStringLiteral("results.csv"))));
    QVERIFY(::mkfifo(QFile::encodeName(In(QStringLiteral("pipe"))).constData(), 0600) == 0);
}

// A new file and a replaced one hold exactly the bytes, and no temporary file stays beside them.
void UserFileTest::writesAndReplaces()
{
    const QString path = In(QStringLiteral("out.csv"));
    WriteOutputFile(path, "first", DataFolder);
    QCOMPARE(Contents(path), QByteArray("first"));
    WriteOutputFile(path, "second", DataFolder);
    QCOMPARE(Contents(path), QByteArray("second"));
    QCOMPARE(Names(), (QStringList{"data", "linked data", "out.csv", "pipe", "results.csv"}));
}

void UserFileTest::keepsTheBitsOfAReplacedFile()
{
    const QString path = In(QStringLiteral("out.csv"));
    Put(path, "old");
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    WriteOutputFile(path, "new", DataFolder);
    struct stat status {};
    QVERIFY(::stat(QFile::encodeName(path).constData(), &status) == 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0640));
    QCOMPARE(Contents(path), QByteArray("new"));
}

void UserFileTest::refused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    const QString own = QStringLiteral("it is one of the exam suite's own files");
    QTest::newRow("the question bank") << "data/questions.dat" << own;
    QTest::newRow("the results file") << "data/teststaken.dat" << own;
    QTest::newRow("a removal's temporary file") << "data/teststaken.dat2" << own;
    QTest::newRow("a data file through a linked folder") << "linked data/questions.dat" << own;
    QTest::newRow("a link to a data file") << "results.csv" << "it is a symbolic link";
    QTest::newRow("a pipe") << "pipe" << "it is not a regular file";
    QTest::newRow("a folder") << "data" << "it is not a regular file";
    QTest::newRow("a missing folder") << "missing/out.csv" << "cannot be written: No such file or directory";
}

void UserFileTest::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    const QStringList before = Names();
    try {
        WriteOutputFile(In(name), "overwritten", DataFolder);
        QFAIL("the file was written");
    } catch (const UserFileError &error) {
        const QString message = QString::fromStdString(error.what());
        QVERIFY2(message.startsWith(In(name)) && message.contains(reason), qPrintable(message));
    }
    QCOMPARE(Contents(DataFolder + QStringLiteral("/questions.dat")), QByteArray("bank"));
    QCOMPARE(Contents(DataFolder + QStringLiteral("/teststaken.dat")), QByteArray("results"));
    QCOMPARE(Names(), before);
    QCOMPARE(QDir(DataFolder).entryList(QDir::Files | QDir::Hidden), (QStringList{"questions.dat", "teststaken.dat"}));
}

// Reading a pipe would wait for a writer that never comes.
void UserFileTest::readRefusesAPipe()
{
    try {
        ReadInputFile(In(QStringLiteral("pipe")));
        QFAIL("the pipe was read");
    } catch (const UserFileError &error) {
        QVERIFY(QString::fromStdString(error.what()).endsWith(QStringLiteral("it is not a regular file")));
    }
    QCOMPARE(ReadInputFile(DataFolder + QStringLiteral("/questions.dat")), QByteArray("bank"));
}

QTEST_GUILESS_MAIN(UserFileTest)
#include "UserFileTest.moc"
