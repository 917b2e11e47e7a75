#include "DataFolder.h"
#include "Messages.h"
#include "TestFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the path in the file system's encoding as the std::string that unsafeFolderReason is
// called with.
std::string native(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Uses chmod because some rows need the sticky or set-group-ID bit, as in 01777 and 02775, which
// QFile's permission flags cannot express. chmod also ignores the umask, so calling it after an
// entry is created gives exactly the mode of the row.
bool setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Creates the file, or empties one that is there. The file is closed on return, so the bytes are
// out of Qt's buffer before a caller changes the mode or has the file read.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// chown takes the bare number, so no account with this id has to exist.
constexpr uid_t Somebody = 4242;

} // namespace

class DataFolderTest : public QObject {
    Q_OBJECT

private slots:
    void setting_data();
    void setting();
    void namedFolder_data();
    void namedFolder();
    void unreachableFolder_data();
    void unreachableFolder();
    void unsafeFolder_data();
    void unsafeFolder();
    void programRefusesUnsafeFolder();
};

void DataFolderTest::setting_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no setting; "<dir>": a folder; "<link>": a link
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<QString>("folder");  // empty: the programs' own folder
    QTest::addColumn<QString>("problem"); // part of the reason; empty when the setting is used

    QTest::newRow("no setting") << QByteArray() << 0644 << false << ""
                                << "";
    QTest::newRow("one line") << QByteArray("@/exam data\n") << 0644 << false << "@/exam data"
                              << "";
    QTest::newRow("no line end") << QByteArray("@/exam") << 0600 << false << "@/exam"
                                 << "";
    QTest::newRow("relative path") << QByteArray("exam\n") << 0644 << false << ""
                                   << "absolute path";
    QTest::newRow("empty") << QByteArray("") << 0644 << false << ""
                           << "absolute path";
    QTest::newRow("two lines") << QByteArray("/srv/a\n/srv/b\n") << 0644 << false << ""
                               << "one line";
    QTest::newRow("zero byte") << QByteArray("/srv/a\0b", 8) << 0644 << false << ""
                               << "one line";
    QTest::newRow("too long") << "/" + QByteArray(5000, 'a') << 0644 << false << ""
                              << "too long";
    QTest::newRow("writable by the group") << QByteArray("/srv/exam\n") << 0664 << false << ""
                                           << "users other than root can change it";
    QTest::newRow("writable by all") << QByteArray("/srv/exam\n") << 0646 << false << ""
                                     << "users other than root can change it";
    QTest::newRow("another user's") << QByteArray("/srv/exam\n") << 0644 << true << ""
                                    << "users other than root can change it";
    QTest::newRow("symbolic link") << QByteArray("<link>") << 0644 << false << ""
                                   << "symbolic link";
    QTest::newRow("a folder") << QByteArray("<dir>") << 0755 << false << ""
                              << "not a plain file";
    QTest::newRow("a pipe, not waited on") << QByteArray("<fifo>") << 0644 << false << ""
                                           << "not a plain file";
    QTest::newRow("a second name of a file") << QByteArray("<hard link>") << 0644 << false << ""
                                             << "not a plain file";
}

// The setting is used only when nobody but root or the programs' owner can change it and it
// names an absolute path; otherwise the programs keep their data beside them, and say why.
// "@" stands for a folder where the named data folders are.
void DataFolderTest::setting()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(QString, folder);
    QFETCH(QString, problem);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("only root can give the setting to another user; run the tests as root to check it");

    TestFolder data;
    QVERIFY(QDir(data.path()).mkdir(QStringLiteral("exam data"))
            && QDir(data.path()).mkdir(QStringLiteral("exam")));
    content.replace('@', QFile::encodeName(data.path()));
    folder.replace(QLatin1Char('@'), data.path());
    TestFolder programs;
    const QString setting = programs.filePath(QLatin1String(DataFolder::SettingFileName));
    if (content == "<link>") {
        QVERIFY(programs.write(QStringLiteral("elsewhere"), "/srv/exam\n"));
        QVERIFY(QFile::link(QStringLiteral("elsewhere"), setting));
    } else if (content == "<dir>") {
        QVERIFY(QDir().mkdir(setting));
    } else if (content == "<fifo>") {
        QVERIFY(::mkfifo(QFile::encodeName(setting).constData(), 0644) == 0);
    } else if (content == "<hard link>") {
        QVERIFY(programs.write(QStringLiteral("elsewhere"), "/srv/exam\n"));
        QVERIFY(::link(QFile::encodeName(programs.filePath(QStringLiteral("elsewhere"))).constData(),
                       QFile::encodeName(setting).constData())
                == 0);
    } else if (!content.isNull()) {
        QVERIFY(writeFile(setting, content));
    }
    if (!content.isNull() && content != "<link>")
        QVERIFY(setMode(setting, mode));
    if (otherOwner)
        QVERIFY(::chown(QFile::encodeName(setting).constData(), Somebody, Somebody) == 0);

    const DataFolder::Choice choice = DataFolder::resolve(programs.path());
    QCOMPARE(folderText(choice.folder), folder.isEmpty() ? programs.path() : folder);
    if (problem.isEmpty())
        QCOMPARE(choice.problem, QString());
    else
        QVERIFY2(choice.problem.contains(problem), qPrintable(choice.problem));
}

void DataFolderTest::namedFolder_data()
{
    QTest::addColumn<int>("aboveMode");
    QTest::addColumn<int>("folderMode"); // -1: the folder does not exist
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<QString>("way");     // how the setting names the folder, see namedFolder
    QTest::addColumn<QString>("problem"); // part of the reason; empty when it is used

    QTest::newRow("shared by its group") << 0755 << 02775 << false << "direct"
                                         << "";
    QTest::newRow("folder above shared by its group") << 0775 << 0755 << false << "direct"
                                                      << "";
    QTest::newRow("open to all") << 0755 << 0777 << false << "direct"
                                 << "data can be changed by every user";
    QTest::newRow("sticky and open to all") << 0755 << 01777 << false << "direct"
                                            << "can be changed by every user";
    QTest::newRow("folder above open to all") << 0777 << 0755 << false << "direct"
                                              << "above can be changed by every user";
    QTest::newRow("another user's") << 0755 << 0755 << true << "direct"
                                    << "data belongs to another user";
    QTest::newRow("through a link in a folder open to all") << 0755 << 0755 << false << "open/link"
                                                            << "open can be changed by every user";
    QTest::newRow("through a link of its own in a sticky folder open to all")
        << 0755 << 0755 << false << "sticky/link"
        << "";
    QTest::newRow("through another user's link in a sticky folder open to all")
        << 0755 << 0755 << false << "sticky/link of somebody"
        << "sticky/link is a symbolic link that belongs to another user";
    QTest::newRow("through a link to a link in a folder open to all")
        << 0755 << 0755 << false << "links/to-open"
        << "open can be changed by every user";
    QTest::newRow("up from where a link leads") << 0755 << 0755 << false << "links/to-inside/.."
                                                << "";
}

// The folder that the setting names gets everybody's results, so it must be as trustworthy as the
// setting: a folder that an outsider made or can change, or a way to it through a link that an
// outsider owns or can replace, is not used, and the programs say why. A folder that is used is
// the one the way led to when it was vetted, named by its folders alone, so that a link changed
// later moves nothing. The ways: "direct", the folder itself; "open/link", a link to it in a folder
// open to all; "sticky/link", a link to it in a sticky folder open to all, made by this user or
// ("of somebody") by another; "links/to-open", a link in a safe folder to "open/link";
// "links/to-inside/..", up from a link to a folder inside the data folder.
void DataFolderTest::namedFolder()
{
    QFETCH(int, aboveMode);
    QFETCH(int, folderMode);
    QFETCH(bool, otherOwner);
    QFETCH(QString, way);
    QFETCH(QString, problem);
    const bool linkOfSomebody = way.endsWith(QStringLiteral(" of somebody"));
    if ((otherOwner || linkOfSomebody) && ::geteuid() != 0)
        QSKIP("only root can give a folder or a link to another user; run the tests as root to check it");
    if (way.startsWith(QStringLiteral("sticky/")) && ::geteuid() != 0)
        QSKIP(
            "a sticky folder open to all protects its entries only when root owns it; run the tests as root");

    TestFolder base;
    const QString above = base.filePath(QStringLiteral("above"));
    const QString data = above + QStringLiteral("/data");
    QVERIFY(QDir().mkpath(above));
    if (folderMode >= 0) {
        QVERIFY(QDir().mkpath(data + QStringLiteral("/inside")));
        QVERIFY(setMode(data, folderMode));
    }
    QVERIFY(setMode(above, aboveMode));
    if (otherOwner)
        QVERIFY(::chown(QFile::encodeName(data).constData(), Somebody, Somebody) == 0);
    for (const char *folder : {"open", "sticky", "links"})
        QVERIFY(QDir(base.path()).mkdir(QLatin1String(folder)));
    QVERIFY(setMode(base.filePath(QStringLiteral("open")), 0777)
            && setMode(base.filePath(QStringLiteral("sticky")), 01777));
    QVERIFY(
        QFile::link(data, base.filePath(QStringLiteral("open/link")))
        && QFile::link(data, base.filePath(QStringLiteral("sticky/link")))
        && QFile::link(base.filePath(QStringLiteral("open/link")),
                       base.filePath(QStringLiteral("links/to-open")))
        && QFile::link(data + QStringLiteral("/inside"), base.filePath(QStringLiteral("links/to-inside"))));
    if (linkOfSomebody) {
        QVERIFY(::lchown(QFile::encodeName(base.filePath(QStringLiteral("sticky/link"))).constData(),
                         Somebody, Somebody)
                == 0);
    }
    const QString firstWord = way.section(QLatin1Char(' '), 0, 0);
    const QString named = firstWord == QStringLiteral("direct") ? data : base.filePath(firstWord);
    const QString programs = base.filePath(QStringLiteral("programs"));
    QVERIFY(QDir().mkdir(programs));
    QVERIFY(writeFile(programs + QLatin1Char('/') + QLatin1String(DataFolder::SettingFileName),
                      QFile::encodeName(named) + '\n'));

    const DataFolder::Choice choice = DataFolder::resolve(programs);
    if (problem.isEmpty()) {
        QCOMPARE(choice.problem, QString());
        QCOMPARE(folderText(choice.folder), QFileInfo(data).canonicalFilePath());
    } else {
        QVERIFY2(choice.problem.contains(problem), qPrintable(choice.problem));
        QCOMPARE(folderText(choice.folder), programs);
    }
    QVERIFY(setMode(above, 0700));
}

void DataFolderTest::unreachableFolder_data()
{
    QTest::addColumn<QString>("named"); // "@" stands for a folder that exists
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing, as below a share's empty mount point")
        << "@/share/exams" << QString::fromLocal8Bit(std::strerror(ENOENT));
    QTest::newRow("below a plain file") << "@/file/exams" << QString::fromLocal8Bit(std::strerror(ENOTDIR));
}

// A folder that the setting names but that cannot be reached (a share gone, a dead mount) leaves
// the programs without a data folder: the files beside them are not the office's.
void DataFolderTest::unreachableFolder()
{
    QFETCH(QString, named);
    QFETCH(QString, reason);

    TestFolder base;
    QVERIFY(base.write(QStringLiteral("file"), "not a folder"));
    named.replace(QLatin1Char('@'), base.path());
    TestFolder programs;
    QVERIFY(writeFile(programs.filePath(QLatin1String(DataFolder::SettingFileName)),
                      QFile::encodeName(named) + '\n'));

    const DataFolder::Choice choice = DataFolder::resolve(programs.path());
    QCOMPARE(choice.unreachable, reason);
    QCOMPARE(folderText(choice.folder), named);
    QCOMPARE(choice.problem, QString());
    const QString said = DataFolder::unreachableReason(programs.path(), choice);
    QVERIFY2(said.contains(named) && said.contains(QLatin1String(DataFolder::SettingFileName))
                 && said.endsWith(reason),
             qPrintable(said));
}

void DataFolderTest::unsafeFolder_data()
{
    QTest::addColumn<int>("aboveMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<QString>("inside"); // an entry in the folder: a subfolder ends in "/"
    QTest::addColumn<int>("insideMode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<QString>("reason"); // part of the reason; empty when safe

    QTest::newRow("plain") << 0755 << 0755 << "" << 0 << false << "";
    // The programs' folder is held to a stricter rule than a data folder: write access for the
    // group is accepted there but refused here.
    QTest::newRow("group may change it")
        << 0755 << 0775 << "" << 0 << false << "programs can be changed by its group";
    QTest::newRow("all may change it")
        << 0755 << 0757 << "" << 0 << false << "programs can be changed by every user";
    // The sticky bit keeps users from deleting or renaming entries of others, but they can still
    // add new ones, so it does not excuse the folder itself.
    QTest::newRow("sticky, open to all")
        << 0755 << 01777 << "" << 0 << false << "programs can be changed by every user";
    QTest::newRow("plugin folder open to all")
        << 0755 << 0755 << "platforms/" << 0777 << false << "platforms can be changed by every user";
    QTest::newRow("qt.conf open to the group")
        << 0755 << 0755 << "qt.conf" << 0664 << false << "qt.conf can be changed by its group";
    // Differs from the row before in the file's name and in a wider mode, yet is accepted: write
    // access to this data file is no reason to refuse the folder.
    QTest::newRow("data file open to the group") << 0755 << 0755 << "teststaken.dat" << 0666 << false << "";
    QTest::newRow("folder above open to all")
        << 0777 << 0755 << "" << 0 << false << "can be changed by every user";
    // Above the programs' folder the sticky bit is enough, since other users cannot rename or
    // replace a subfolder that is not theirs.
    QTest::newRow("folder above sticky") << 01777 << 0755 << "" << 0 << false << "";
    QTest::newRow("another user's folder")
        << 0755 << 0755 << "" << 0 << true << "programs belongs to another user";
}

// What Qt reads from the programs' folder must be nobody else's to change.
void DataFolderTest::unsafeFolder()
{
    QFETCH(int, aboveMode);
    QFETCH(int, folderMode);
    QFETCH(QString, inside);
    QFETCH(int, insideMode);
    QFETCH(bool, otherOwner);
    QFETCH(QString, reason);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user; run the tests as root to check it");

    TestFolder base;
    // Folders above the programs count too, so a reason that already holds for the temporary
    // folder could turn up in every row and hide what the row is about.
    const std::string baseReason = DataFolder::unsafeFolderReason(base.nativePath());
    if (!baseReason.empty())
        QSKIP(qPrintable(QStringLiteral("the temporary folder itself is not safe: %1")
                             .arg(QString::fromStdString(baseReason))));
    const QString above = base.filePath(QStringLiteral("above"));
    const QString programs = above + QStringLiteral("/programs");
    QVERIFY(QDir().mkpath(programs));
    if (inside.endsWith(QLatin1Char('/')))
        QVERIFY(QDir().mkdir(programs + QLatin1Char('/') + inside));
    else if (!inside.isEmpty())
        QVERIFY(writeFile(programs + QLatin1Char('/') + inside, "x"));
    // An empty name means that the row has no entry inside, and its insideMode of 0 is then never
    // applied.
    if (!inside.isEmpty())
        QVERIFY(setMode(programs + QLatin1Char('/') + inside, insideMode));
    QVERIFY(setMode(programs, folderMode));
    QVERIFY(setMode(above, aboveMode));
    if (otherOwner)
        QVERIFY(::chown(QFile::encodeName(programs).constData(), Somebody, Somebody) == 0);

    const QString found = QString::fromStdString(DataFolder::unsafeFolderReason(native(programs)));
    if (reason.isEmpty())
        QCOMPARE(found, QString());
    else
        QVERIFY2(found.contains(reason), qPrintable(found));
}

// A program in a folder that others can change stops before Qt starts, and says why.
void DataFolderTest::programRefusesUnsafeFolder()
{
    TestFolder base;
    QVERIFY(setMode(base.path(), 0777));
    const QString program = base.filePath(QStringLiteral("Questionnaire"));
    // The path is a string literal that the build defines as a macro. QFile::copy carries the
    // permissions over, so the copy can be executed.
    QVERIFY(QFile::copy(QStringLiteral(QUESTIONNAIRE_PROGRAM), program));

    QProcess process;
    process.start(program, {});
    // This also fails when the program could not be started, so the start needs no check of its
    // own. The limit is 30 seconds.
    QVERIFY(process.waitForFinished(30000));
    // Comes before the exit code, which means something only after a normal exit and not after a
    // crash.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    const QString said = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(said.contains(QStringLiteral("does not start")) && said.contains(base.path()), qPrintable(said));
    QVERIFY(setMode(base.path(), 0700));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(DataFolderTest)
#include "DataFolderTest.moc"
