#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFixture.h"
#include "SuiteFolder.h"

#include <QProcess>
#include <QTest>

namespace {

void Fill(const SuiteFolder &folder, bool withBank)
{
    for (const ExamData::TestRecord &record : ThreeResults())
        ExamData::ResultsFile::AppendTestRecord(folder.NativePath(), record);
    if (withBank)
        ExamData::QuestionBankFile::SaveQuestionBank(folder.NativePath(), ThreeQuestions());
}

// The text of a PDF, as a reader extracts it.
QString PdfText(const QString &pdf)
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
    Fill(folder, true);
    const auto run = folder.Start({QStringLiteral("--export-csv"), folder.FilePath(QStringLiteral("out.csv"))});
    QCOMPARE(run.Status, 0);
    QVERIFY(run.Output.isEmpty());
    QCOMPARE(folder.Read(QStringLiteral("out.csv")), Utf8Bom() + ThreeResultsCsv());
    QCOMPARE(QDir(folder.Path()).entryList({QStringLiteral("out.csv*")}, QDir::Files | QDir::Hidden).size(), 1);
}

void ResultorCommandLineTest::csvStandardOutput()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    Fill(folder, true);
    const auto run = folder.Start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Output, ThreeResultsCsv());
}

// Without a bank no score is known: the last two fields stay empty.
void ResultorCommandLineTest::csvWithoutBank()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    Fill(folder, false);
    const auto run = folder.Start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.Status, 0);
    const QList<QByteArray> lines = run.Output.split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[2], QByteArray("654321,Bo,Kay,3/5/2024,60,0:01:00,0,,,\r"));
    QVERIFY(lines[1].endsWith("\"1, 3\",,\r"));
}

void ResultorCommandLineTest::csvWithoutResults()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const auto run = folder.Start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.Status, 0);
    QCOMPARE(run.Output, ThreeResultsCsv().left(ThreeResultsCsv().indexOf('\n') + 1));
}

void ResultorCommandLineTest::report()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    Fill(folder, true);
    const QString pdf = folder.FilePath(QStringLiteral("report.pdf"));
    const auto run = folder.Start({QStringLiteral("--report"), pdf});
    QCOMPARE(run.Status, 0);
    const QString text = PdfText(pdf);
    for (const char *expected :
         {"Results recorded: 3", "Passed (more than 70 % answered correctly): 1 of 3", "Q1", "2 wrong (66.7 %)",
          "Which organ clears creatinine?", "Caf\u00e9ine is which kind of drug?", "O'Brien, Jr., Zo\u00eb", "3/6/2024",
          "1:02:05", "33.3333333333333", "not passed", "Page 1 of 2", "Page 2 of 2"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

// Neither file there: one page that says so.
void ResultorCommandLineTest::reportOfNoFiles()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const QString pdf = folder.FilePath(QStringLiteral("report.pdf"));
    QCOMPARE(folder.Start({QStringLiteral("--report"), pdf}).Status, 0);
    const QString text = PdfText(pdf);
    for (const char *expected : {"Results recorded: 0", "There is no question bank, so there is nothing to draw.",
                                 "There is no question bank, so no question can be named.", "Page 1 of 1"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

void ResultorCommandLineTest::dataFilesNotOverwritten_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("CSV over the results") << QStringList{"--export-csv", "teststaken.dat"}
                                          << "Resultor: teststaken.dat is not written: it is one of the exam suite's "
                                             "own files";
    QTest::newRow("report over the bank") << QStringList{"--report", "./questions.dat"}
                                          << "Resultor: ./questions.dat is not written: it is one of the exam "
                                             "suite's own files";
}

// A name that a script got wrong costs no data file.
void ResultorCommandLineTest::dataFilesNotOverwritten()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);

    SuiteFolder folder(QStringLiteral(RESULTOR));
    Fill(folder, true);
    const QByteArray results = folder.Read(QStringLiteral("teststaken.dat"));
    const QByteArray bank = folder.Read(QStringLiteral("questions.dat"));
    const auto run = folder.Start(arguments);
    QCOMPARE(run.Status, 1);
    QCOMPARE(LastErrorLine(run.Errors), reason);
    QCOMPARE(folder.Read(QStringLiteral("teststaken.dat")), results);
    QCOMPARE(folder.Read(QStringLiteral("questions.dat")), bank);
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
    ExamData::ResultsFile::AppendTestRecord(elsewhere.NativePath(), ThreeResults()[1]);
    QVERIFY(folder.Write(QStringLiteral("data-folder"), QFile::encodeName(elsewhere.Path()) + '\n'));
    if (othersMayWrite)
        QVERIFY(QFile::setPermissions(folder.FilePath(QStringLiteral("data-folder")),
                                      QFile::permissions(folder.FilePath(QStringLiteral("data-folder")))
                                          | QFileDevice::WriteOther));
    const auto run = folder.Start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.Status, 0);
    const QByteArray header = ThreeResultsCsv().left(ThreeResultsCsv().indexOf('\n') + 1);
    if (othersMayWrite) {
        QCOMPARE(run.Output, header);
        QVERIFY2(LastErrorLine(run.Errors).startsWith(QStringLiteral("Resultor: the setting ")), run.Errors.constData());
    } else {
        QVERIFY2(!run.Errors.contains("Resultor:"), run.Errors.constData());
        QCOMPARE(run.Output, header + "654321,Bo,Kay,3/5/2024,60,0:01:00,0,,,\r\n");
    }
}

void ResultorCommandLineTest::helpAndVersion()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const auto help = folder.Start({QStringLiteral("--help")});
    QCOMPARE(help.Status, 0);
    QVERIFY(help.Output.contains("--export-csv <file>"));
    QVERIFY(help.Output.contains("--report <file>"));
    const auto version = folder.Start({QStringLiteral("--version")});
    QCOMPARE(version.Status, 0);
    QVERIFY(version.Output.contains("1.0.0"));
}

void ResultorCommandLineTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<QString>("reason");

    const QByteArray none;
    QTest::newRow("unknown option") << QStringList{"--delete"} << none << "Resultor: Unknown option 'delete'.";
    QTest::newRow("stray argument") << QStringList{"out.csv"} << none
                                    << "Resultor: unexpected argument 'out.csv' (see --help)";
    QTest::newRow("no file after the option") << QStringList{"--export-csv"} << none
                                              << "Resultor: Missing value after '--export-csv'.";
    QTest::newRow("folder of the file missing") << QStringList{"--export-csv", "missing/out.csv"} << none
                                                << "Resultor: missing/out.csv cannot be written: ";
    QTest::newRow("damaged results file") << QStringList{"--report", "out.pdf"} << QByteArray::fromHex("0200")
                                          << "Resultor: ";
}

// Every failure ends in a one-line reason and a status other than 0, and writes no file.
void ResultorCommandLineTest::failures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, results);
    QFETCH(QString, reason);

    SuiteFolder folder(QStringLiteral(RESULTOR));
    if (!results.isEmpty())
        QVERIFY(folder.Write(QStringLiteral("teststaken.dat"), results));
    const auto run = folder.Start(arguments);
    QCOMPARE(run.Status, 1);
    QVERIFY2(LastErrorLine(run.Errors).startsWith(reason), run.Errors.constData());
    QVERIFY(!QFile::exists(folder.FilePath(QStringLiteral("out.csv"))));
    QVERIFY(!QFile::exists(folder.FilePath(QStringLiteral("out.pdf"))));
}

QTEST_GUILESS_MAIN(ResultorCommandLineTest)
#include "ResultorCommandLineTest.moc"
