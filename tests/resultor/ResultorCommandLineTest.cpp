#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFixture.h"
#include "SuiteFolder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <numeric>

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

// What openpyxl reads from a workbook (see xlsx_cells.py), or the reason it cannot be asked.
struct Readback {
    QStringList lines;
    QString missing;
};

Readback xlsxCells(const QString &workbook)
{
    QProcess process;
    process.start(QStringLiteral(PYTHON), {QStringLiteral(XLSX_CELLS_SCRIPT), workbook});
    if (!process.waitForFinished(60000))
        qFatal("python3 did not finish");
    if (process.error() == QProcess::FailedToStart)
        return {{}, QStringLiteral("python3 is not installed")};
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (errors.contains(QLatin1String("No module named 'openpyxl'")))
        return {{}, QStringLiteral("python3-openpyxl is not installed")};
    if (process.exitCode() != 0)
        qFatal("xlsx_cells.py failed: %s", qPrintable(errors));
    return {QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            {}};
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
    void xlsxFile();
    void xlsxInSpreadsheetProgram();
    void report();
    void reportOfNoFiles();
    void reportItemStatistics();
    void reportTies();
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

// The types a spreadsheet keeps: the employee number as a text of six digits, a date cell, a
// duration, the percentage as a number with one decimal; frozen header rows and filters; and the
// item statistics of the three results on their second sheet.
void ResultorCommandLineTest::xlsxFile()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    const QString workbook = folder.filePath(QStringLiteral("out.xlsx"));
    const auto run = folder.start({QStringLiteral("--export-xlsx"), workbook}, QStringLiteral("en_US.UTF-8"));
    QCOMPARE(run.status, 0);
    const Readback cells = xlsxCells(workbook);
    if (!cells.missing.isEmpty())
        QSKIP(qPrintable(cells.missing));
    for (const char *expected : {
             "Results frozen A2 filter A1:I4",
             "Results!A1 str Employee number General",
             "Results!A2 str 000123 @",
             "Results!A4 str 000042 @",
             "Results!B2 str Zo\u00eb @",
             "Results!B4 str =SUM(A1) @",
             "Results!C2 str O'Brien, Jr. @",
             "Results!D2 datetime 2024-03-04 00:00:00 mm-dd-yy",
             "Results!E2 timedelta 0:12:34 [h]:mm:ss",
             "Results!E4 timedelta 1:02:05 [h]:mm:ss",
             "Results!F2 int 2 General",
             "Results!G2 str 1, 3 @",
             "Results!G4 str 1, 2, 3 @",
             "Results!H2 float 33.3 0.0",
             "Results!H3 int 100 0.0",
             "Results!I2 str not passed General",
             "Results!I3 str passed General",
             "Item statistics frozen A2 filter A1:G4",
             "Item statistics!A2 int 1 General",
             "Item statistics!B2 str Which organ clears creatinine? @",
             "Item statistics!C2 int 3 General",
             "Item statistics!D2 int 2 General",
             "Item statistics!E2 float 0.333333 0.00",
             "Item statistics!F2 float 0.866025 0.00",
             "Item statistics!F3 float 0.5 0.00",
         })
        QVERIFY2(
            cells.lines.contains(QString::fromUtf8(expected)),
            qPrintable(QString::fromUtf8(expected) + QStringLiteral(" not in:\n") + cells.lines.join('\n')));
    const QStringList widths = cells.lines.filter(QRegularExpression(QStringLiteral("^[^!]+![A-Z] width ")));
    QCOMPARE(widths.size(), 9 + 7);

    // Written where the short date reads otherwise, the date stays the text it is.
    QCOMPARE(folder.start({QStringLiteral("--export-xlsx"), workbook}, QStringLiteral("de_DE.UTF-8")).status,
             0);
    QVERIFY(xlsxCells(workbook).lines.contains(QStringLiteral("Results!D2 str 3/4/2024 @")));
}

// LibreOffice opens the workbook and shows every cell as its format says.
void ResultorCommandLineTest::xlsxInSpreadsheetProgram()
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    const QString workbook = folder.filePath(QStringLiteral("out.xlsx"));
    QCOMPARE(folder.start({QStringLiteral("--export-xlsx"), workbook}, QStringLiteral("en_US.UTF-8")).status,
             0);

    // CSV of the first sheet in UTF-8 (76), US English (1033), the cells as shown.
    QProcess process;
    process.setWorkingDirectory(folder.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.path());
    process.setProcessEnvironment(environment);
    process.start(office,
                  {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("-env:UserInstallation=file://%1/office").arg(folder.path()),
                   QStringLiteral("--convert-to"),
                   QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true"),
                   QStringLiteral("--outdir"), folder.filePath(QStringLiteral("converted")), workbook});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(folder.read(QStringLiteral("converted/out.csv")),
             QByteArray("Employee number,First name,Last name,Finish date,Total time,Wrong answers,Wrong "
                        "questions,Percentage,Verdict\n"
                        "000123,Zo\xc3\xab,\"O'Brien, Jr.\",3/4/2024,0:12:34,2,\"1, 3\",33.3,not passed\n"
                        "654321,Bo,Kay,3/5/2024,0:01:00,0,,100.0,passed\n"
                        "000042,=SUM(A1),\"\"\"Quote\"\"\",3/6/2024,1:02:05,3,\"1, 2, 3\",0.0,not passed\n"));
}

void ResultorCommandLineTest::report()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    const auto run = folder.start({QStringLiteral("--report"), pdf}, QStringLiteral("en_US.UTF-8"));
    QCOMPARE(run.status, 0);
    const QString text = pdfText(pdf);
    for (const char *expected :
         {"Results recorded: 3", "Period: finished from 3/4/2024 to 3/6/2024",
          "Passed (more than 70 % answered correctly): 1 of 3", "Q1", "2 wrong (66.7 %)",
          "Which organ clears creatinine?", "Caf\u00e9ine is which kind of drug?", "O'Brien, Jr., Zo\u00eb",
          "3/6/2024", "1:02:05", "33.3", "100.0", "not passed", "Item statistics: the questions to look at",
          "No question is flagged.", "Page 1 of 3", "Page 3 of 3"})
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
         {"Results recorded: 0", "Period: none, as no result is recorded",
          "There is no question bank, so there is nothing to draw.",
          "There is no question bank, so no question can be named.",
          "No result can be scored against the bank as it is now, so there are no item statistics.",
          "Page 1 of 2", "Page 2 of 2"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

// The questions to look at, worst first, of four exams on five questions (worked out by hand in
// the item statistics' tests); a finish date that is not a date is named in the period.
void ResultorCommandLineTest::reportItemStatistics()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const std::vector<std::vector<std::int16_t>> wrong{{1, 4}, {0, 2, 4}, {4, 0, 2}, {4}};
    for (std::size_t exam = 0; exam < wrong.size(); ++exam)
        ExamData::ResultsFile::appendTestRecord(
            folder.nativePath(),
            {int(exam + 1), "A", "B", exam == 0 ? "later" : "3/4/2024", 1000, wrong[exam]});
    std::vector<ExamData::QuestionRecord> bank;
    for (int question = 1; question <= 5; ++question)
        bank.push_back({"Question " + std::to_string(question), {"a", "b", "c", "d"}, 0});
    ExamData::QuestionBankFile::saveQuestionBank(folder.nativePath(), bank);
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(folder.start({QStringLiteral("--report"), pdf}, QStringLiteral("en_US.UTF-8")).status, 0);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("Period: finished from 3/4/2024 to 3/4/2024 (1 result has a finish "
                                         "date that does not read as a date)")));
    const QRegularExpression rows(QStringLiteral("Q2 +1 of 4 +0.75 +-0.58 +low discrimination +Question 2\\s+"
                                                 "Q5 +4 of 4 +0.00 +\u2013 +too hard +Question 5\\s+"
                                                 "Q4 +0 of 4 +1.00 +\u2013 +too easy +Question 4\\s"));
    QVERIFY2(rows.match(text).hasMatch(), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Q1 +2 of 4")));
}

// Every question tied with the tenth most missed is listed, on pages of their own where they do
// not fit; of the flagged questions the worst hundred are, and the others counted.
void ResultorCommandLineTest::reportTies()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    std::vector<std::int16_t> all(130);
    std::iota(all.begin(), all.end(), std::int16_t(0));
    ExamData::ResultsFile::appendTestRecord(folder.nativePath(), {1, "A", "B", "3/4/2024", 1000, all});
    std::vector<ExamData::QuestionRecord> bank(131, {"Same", {"a", "b", "c", "d"}, 0});
    ExamData::QuestionBankFile::saveQuestionBank(folder.nativePath(), bank);
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(folder.start({QStringLiteral("--report"), pdf}).status, 0);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("The ten most-missed questions, with all tied with the tenth")));
    QVERIFY(text.contains(QStringLiteral("The most-missed questions, continued")));
    for (int question = 1; question <= 130; ++question)
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\bQ%1 +1 wrong").arg(question))),
                 qPrintable(QString::number(question)));
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("\\bQ131 +1 wrong"))));
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\bQ\\d+ +1 of 1 +0.00 "))), 100);
    QVERIFY(text.contains(QStringLiteral("\u2026 and 31 more flagged questions, all on the sheet \"Item "
                                         "statistics\" of the spreadsheet export.")));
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

namespace {

// What the data-folder setting of a test of the command line does.
enum class Setting { Used, WritableByOthers, NamesAMissingFolder };

} // namespace

void ResultorCommandLineTest::dataFolderSetting_data()
{
    QTest::addColumn<int>("setting");

    QTest::newRow("used") << int(Setting::Used);
    QTest::newRow("writable by others, not used") << int(Setting::WritableByOthers);
    QTest::newRow("its folder cannot be reached, no data") << int(Setting::NamesAMissingFolder);
}

// The command line takes its data from the folder the windows would use, and from no other
// folder when that one cannot be reached.
void ResultorCommandLineTest::dataFolderSetting()
{
    QFETCH(int, setting);

    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    TestFolder elsewhere;
    ExamData::ResultsFile::appendTestRecord(elsewhere.nativePath(), threeResults()[1]);
    const QString named = setting == int(Setting::NamesAMissingFolder)
                              ? elsewhere.filePath(QStringLiteral("gone"))
                              : elsewhere.path();
    QVERIFY(folder.write(QStringLiteral("data-folder"), QFile::encodeName(named) + '\n'));
    if (setting == int(Setting::WritableByOthers))
        QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("data-folder")),
                                      QFile::permissions(folder.filePath(QStringLiteral("data-folder")))
                                          | QFileDevice::WriteOther));
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    if (setting == int(Setting::NamesAMissingFolder)) {
        QCOMPARE(run.status, 1);
        QCOMPARE(run.output, QByteArray());
        QVERIFY2(
            lastErrorLine(run.errors).startsWith(QStringLiteral("Resultor: the data folder %1, ").arg(named))
                && lastErrorLine(run.errors).contains(QStringLiteral(" cannot be reached: ")),
            run.errors.constData());
        return;
    }
    QCOMPARE(run.status, 0);
    const QByteArray header = threeResultsCsv().left(threeResultsCsv().indexOf('\n') + 1);
    if (setting == int(Setting::WritableByOthers)) {
        QCOMPARE(run.output, threeResultsCsv());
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
