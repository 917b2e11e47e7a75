#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFixture.h"
#include "SuiteFolder.h"

#include <QProcess>
#include <QTest>

namespace {

void fill(const SuiteFolder &folder, bool withBank)
{
    for (const ExamData::TestRecord &record : threeResults())
        ExamData::ResultsFile::appendTestRecord(folder.nativePath(), record);
    if (withBank)
        ExamData::QuestionBankFile::saveQuestionBank(folder.nativePath(), threeQuestions());
}

// The text of a PDF, as a reader extracts it.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed");
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class ResultorCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void csvFile();
    void csvStandardOutput();
    void csvWithoutBank();
    void dataFolderSetting_data();
    void dataFolderSetting();
    void csvWithoutResults();
    void report();
    void reportOfNoFiles();
    void dataFilesNotOverwritten_data();
    void dataFilesNotOverwritten();
    void helpAndVersion();
    void failures_data();
    void failures();
};

void ResultorCommandLineTest::csvFile()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    const auto run =
        folder.start({QStringLiteral("--export-csv"), folder.filePath(QStringLiteral("out.csv"))});
    QCOMPARE(run.status, 0);
    QVERIFY(run.output.isEmpty());
    QCOMPARE(folder.read(QStringLiteral("out.csv")), utf8Bom() + threeResultsCsv());
    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("out.csv*")}, QDir::Files | QDir::Hidden).size(),
             1);
}

void ResultorCommandLineTest::csvStandardOutput()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, threeResultsCsv());
}

// Without a bank no score is known: the last two fields stay empty.
void ResultorCommandLineTest::csvWithoutBank()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, false);
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.status, 0);
    const QList<QByteArray> lines = run.output.split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[2], QByteArray("654321,Bo,Kay,3/5/2024,60,0:01:00,0,,,\r"));
    QVERIFY(lines[1].endsWith("\"1, 3\",,\r"));
}

void ResultorCommandLineTest::csvWithoutResults()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, threeResultsCsv().left(threeResultsCsv().indexOf('\n') + 1));
}

void ResultorCommandLineTest::report()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    const auto run = folder.start({QStringLiteral("--report"), pdf});
    QCOMPARE(run.status, 0);
    const QString text = pdfText(pdf);
    for (const char *expected : {"Results recorded: 3", "Passed (more than 70 % answered correctly): 1 of 3",
                                 "Q1", "2 wrong (66.7 %)", "Which organ clears creatinine?",
                                 "Caf\u00e9ine is which kind of drug?", "O'Brien, Jr., Zo\u00eb", "3/6/2024",
                                 "1:02:05", "33.3333333333333", "not passed", "Page 1 of 2", "Page 2 of 2"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

// Neither file there: one page that says so.
void ResultorCommandLineTest::reportOfNoFiles()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(folder.start({QStringLiteral("--report"), pdf}).status, 0);
    const QString text = pdfText(pdf);
    for (const char *expected :
         {"Results recorded: 0", "There is no question bank, so there is nothing to draw.",
          "There is no question bank, so no question can be named.", "Page 1 of 1"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void ResultorCommandLineTest::dataFilesNotOverwritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("CSV over the results")
        << QStringList{"--export-csv", "teststaken.dat"}
        << "Resultor: teststaken.dat is not written: it is one of the exam suite's "
           "own files";
    QTest::newRow("report over the bank")
        << QStringList{"--report", "./questions.dat"}
        << "Resultor: ./questions.dat is not written: it is one of the exam "
           "suite's own files";
}

// A name that a script got wrong costs no data file.
void ResultorCommandLineTest::dataFilesNotOverwritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);

    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    const QByteArray results = folder.read(QStringLiteral("teststaken.dat"));
    const QByteArray bank = folder.read(QStringLiteral("questions.dat"));
    const auto run = folder.start(arguments);
    QCOMPARE(run.status, 1);
    QCOMPARE(lastErrorLine(run.errors), reason);
    QCOMPARE(folder.read(QStringLiteral("teststaken.dat")), results);
    QCOMPARE(folder.read(QStringLiteral("questions.dat")), bank);
}

void ResultorCommandLineTest::dataFolderSetting_data()
{
    QTest::addColumn<bool>("othersMayWrite");

    QTest::newRow("used") << false;
    QTest::newRow("writable by others, not used") << true;
}

// The command line takes its data from the folder the windows would use.
void ResultorCommandLineTest::dataFolderSetting()
{
    QFETCH(bool, othersMayWrite);

    SuiteFolder folder(QStringLiteral(RESULTOR));
    TestFolder elsewhere;
    ExamData::ResultsFile::appendTestRecord(elsewhere.nativePath(), threeResults()[1]);
    QVERIFY(folder.write(QStringLiteral("data-folder"), QFile::encodeName(elsewhere.path()) + '\n'));
    if (othersMayWrite)
        QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("data-folder")),
                                      QFile::permissions(folder.filePath(QStringLiteral("data-folder")))
                                          | QFileDevice::WriteOther));
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.status, 0);
    const QByteArray header = threeResultsCsv().left(threeResultsCsv().indexOf('\n') + 1);
    if (othersMayWrite) {
        QCOMPARE(run.output, header);
        QVERIFY2(lastErrorLine(run.errors).startsWith(QStringLiteral("Resultor: the setting ")),
                 run.errors.constData());
    } else {
        QVERIFY2(!run.errors.contains("Resultor:"), run.errors.constData());
        QCOMPARE(run.output, header + "654321,Bo,Kay,3/5/2024,60,0:01:00,0,,,\r\n");
    }
}

void ResultorCommandLineTest::helpAndVersion()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const auto help = folder.start({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.output.contains("--export-csv <file>"));
    QVERIFY(help.output.contains("--report <file>"));
    const auto version = folder.start({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    QVERIFY(version.output.contains("1.0.0"));
}

void ResultorCommandLineTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<QString>("reason");

    const QByteArray none;
    QTest::newRow("unknown option") << QStringList{"--delete"} << none
                                    << "Resultor: Unknown option 'delete'.";
    QTest::newRow("stray argument") << QStringList{"out.csv"} << none
                                    << "Resultor: unexpected argument 'out.csv' (see --help)";
    QTest::newRow("no file after the option")
        << QStringList{"--export-csv"} << none << "Resultor: Missing value after '--export-csv'.";
    QTest::newRow("folder of the file missing") << QStringList{"--export-csv", "missing/out.csv"} << none
                                                << "Resultor: missing/out.csv cannot be written: ";
    QTest::newRow("damaged results file")
        << QStringList{"--report", "out.pdf"} << QByteArray::fromHex("0200") << "Resultor: ";
}

// Every failure ends in a one-line reason and a status other than 0, and writes no file.
void ResultorCommandLineTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, results);
    QFETCH(QString, reason);

    SuiteFolder folder(QStringLiteral(RESULTOR));
    if (!results.isEmpty())
        QVERIFY(folder.write(QStringLiteral("teststaken.dat"), results));
    const auto run = folder.start(arguments);
    QCOMPARE(run.status, 1);
    QVERIFY2(lastErrorLine(run.errors).startsWith(reason), run.errors.constData());
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("out.csv"))));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("out.pdf"))));
}

QTEST_GUILESS_MAIN(ResultorCommandLineTest)
#include "ResultorCommandLineTest.moc"
