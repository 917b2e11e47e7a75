/*
 * Runs the Resultor program as a user or script would and checks what it leaves behind: exit
 * status, standard output, last error line and the files in its folder. A test makes a
 * SuiteFolder, fills it with results and mostly a question bank through the suite's own file
 * writers, starts the program with options, and reads back what it made. PDFs are read as text by
 * pdftotext, workbooks as lines of cells through a Python script. Expected numbers follow from the
 * small sets of results written here, so a change to those sets changes the expectations of the
 * tests that use them.
 */
#include "ItemStatistics.h"
#include "PrivateCups.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFixture.h"
#include "SuiteFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <numeric>

#include <sys/stat.h>

namespace {

void fill(const SuiteFolder &folder, bool withBank)
{
    for (const ExamData::TestRecord &record : threeResults())
        ExamData::ResultsFile::appendTestRecord(folder.dataFolder(), record);
    if (withBank)
        ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), threeQuestions());
}

// The text of a PDF, as a reader extracts it: laid out as on the page, or in the order in which
// it was drawn, with every run of blanks and line ends as one blank.
enum class TextOrder { Layout, Drawn };

// Runs pdftotext with "-" as its target, so the text arrives on standard output and no file is
// left beside the PDF. Layout suits checks of single phrases; Drawn suits checks of whole table
// rows, where the number of blanks between columns must not matter.
QString pdfText(const QString &pdf, TextOrder order = TextOrder::Layout)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {order == TextOrder::Layout ? QStringLiteral("-layout") : QStringLiteral("-raw"), pdf,
                   QStringLiteral("-")});
    // waitForFinished also returns false for a process that never started, so pdftotext has to be
    // installed: qFatal ends the whole test program, not just the current test.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed");
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    if (order == TextOrder::Layout)
        return text;
    // Split into pages before the blanks are reduced, because simplified() counts a form feed as a
    // blank and would run the pages together. The form feeds are put back at the end, so a caller
    // can still split the text by page.
    QStringList pages = text.split(QLatin1Char('\f'));
    for (QString &page : pages)
        page = page.simplified();
    return pages.join(QLatin1Char('\f'));
}

// The pages of a PDF, laid out.
QStringList pdfPages(const QString &pdf)
{
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, the last one too, so three pages split into four
    // pieces. The empty last piece is dropped to make the size of the list the number of pages.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The three results and one whose finish date is no date.
void fillWithUndated(const SuiteFolder &folder)
{
    fill(folder, true);
    // Appended last, so it is the fourth result listed. "later" cannot be read as a date in any
    // locale, which makes this the one result that a period leaves out and reports.
    ExamData::ResultsFile::appendTestRecord(folder.dataFolder(),
                                            {777777, "Al", "Undated", "later", 1000, {}});
}

// The planted wrong key of the item statistics' tests: question 4 of eight, answered "wrongly" by
// the four best exams, with a text longer than a line of its column.
const QString KeyedWronglyText =
    QStringLiteral("Which enzyme do grapefruit juice and clarithromycin both inhibit, raising the levels of "
                   "simvastatin in the blood?");

// Writes eight exams and a bank of eight questions. The highest position used is 7, the last
// question of the bank, so every exam can be scored.
void fillWithWrongKey(const SuiteFolder &folder)
{
    // Positions count from 0, so {3} means that question 4 alone was answered wrongly. Exams 1 to
    // 4 have only that one wrong; exams 5 to 8 have it right and miss three, three, three and five
    // others.
    const std::vector<std::vector<std::int16_t>> wrong{{3},       {3},       {3},       {3},
                                                       {0, 1, 2}, {4, 5, 6}, {0, 5, 7}, {1, 2, 4, 6, 7}};
    for (std::size_t exam = 0; exam < wrong.size(); ++exam)
        ExamData::ResultsFile::appendTestRecord(folder.dataFolder(),
                                                {int(exam + 1), "A", "B", "3/4/2024", 1000, wrong[exam]});
    std::vector<ExamData::QuestionRecord> bank;
    // Counts from 1 to match the numbers shown in the report: question 4 here is position 3 in the
    // results above.
    for (int question = 1; question <= 8; ++question)
        bank.push_back(
            {question == 4 ? KeyedWronglyText.toStdString() : "Question " + std::to_string(question),
             {"a", "b", "c", "d"},
             0});
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bank);
}

// A results file of `count` records, written as the format has them.
QByteArray manyResults(int count)
{
    QByteArray bytes;
    // Appends the lowest `size` bytes of value, least significant first: 100000 in four bytes
    // becomes A0 86 01 00.
    const auto number = [&bytes](qint64 value, int size) {
        for (int byte = 0; byte < size; ++byte)
            bytes.append(char((value >> (8 * byte)) & 0xFF));
    };
    // The file starts with the number of records in two bytes. A count above 65535 would lose its
    // upper bits here, and the file would then announce fewer records than follow.
    number(count, 2);
    for (int record = 0; record < count; ++record) {
        number(100000 + record, 4);
        // The length is given because the text holds zero bytes, at the first of which a plain
        // conversion would stop: 4 for "Ann", 4 for "Lee" and 9 for the date, each with its
        // closing zero, make 17. The literal is in two pieces because "\03" in one piece would be
        // read as a single octal escape and swallow the 3 of the date.
        bytes.append(QByteArray("Ann\0Lee\0"
                                "3/4/2024\0",
                                17));
        // The total time in milliseconds, 60000 being one minute.
        number(60000, 4);
        // The number of wrong answers, then their positions: two of them, 0 and 2, which are
        // questions 1 and 3. This count must agree with the positions written after it, or the
        // following record would be read from the wrong byte.
        number(2, 2);
        number(0, 2);
        number(2, 2);
    }
    return bytes;
}

// What openpyxl reads from a workbook (see xlsx_cells.py), or the reason it cannot be asked.
struct Readback {
    // One entry for each line the script printed, empty lines left out; a cell's entry gives its
    // sheet, address, type, value and number format.
    QStringList lines;
    // Empty when the workbook was read. Otherwise it is the text for QSKIP, and a caller must look
    // at it before it draws conclusions from `lines`.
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
    // Looked for before the exit code, as Python also exits with an error when an import fails. In
    // the other order a machine without openpyxl would stop the test program instead of skipping
    // the check.
    if (errors.contains(QLatin1String("No module named 'openpyxl'")))
        return {{}, QStringLiteral("python3-openpyxl is not installed")};
    // Any other error of the script means that the workbook could not be read as expected, which
    // is a failure and no reason to skip.
    if (process.exitCode() != 0)
        qFatal("xlsx_cells.py failed: %s", qPrintable(errors));
    return {QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            {}};
}

} // namespace

// Qt Test runs each private slot as a test, and first calls the slot of the same name with
// "_data", where there is one, for the rows to run it with. Every test makes its own SuiteFolder,
// so no test reads files that another one wrote.
class ResultorCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void csvFile();
    void csvStandardOutput();
    void csvKeepsControlsFromTheTerminal();
    void csvWithoutBank();
    void dataFolderSetting_data();
    void dataFolderSetting();
    void csvWithoutResults();
    void xlsxFile();
    void xlsxInSpreadsheetProgram();
    void report();
    void reportOfNoFiles();
    void recorderDatesAreDates();
    void reportItemStatistics();
    void reportTies();
    void reportOfAPeriod();
    void wrongKey();
    void period_data();
    void period();
    void readOnlyTarget_data();
    void readOnlyTarget();
    void killedWorkbookLeavesNoCopy();
    void printThroughCups();
    void dataFilesNotOverwritten_data();
    void dataFilesNotOverwritten();
    void helpAndVersion();
    void failures_data();
    void failures();
};

// Into a file the CSV starts with a UTF-8 byte order mark and nothing goes to standard output;
// csvStandardOutput() checks the opposite case, the same bytes without the mark.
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

// The name "-" stands for standard output. The text there has no byte order mark, so another
// program can read the first field as it is.
void ResultorCommandLineTest::csvStandardOutput()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output, threeResultsCsv());
}

// Names from an old or hostile file with control characters reach the terminal as U+FFFD, never
// raw; an ordinary name keeps its bytes.
void ResultorCommandLineTest::csvKeepsControlsFromTheTerminal()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    // Escape, bell and tab: a name that would set a terminal's title, and one with an ordinary
    // tab, which is replaced as well.
    ExamData::ResultsFile::appendTestRecord(folder.dataFolder(),
                                            {1, "\x1b]0;owned\x07", "Tab\there", "3/4/2024", 1000, {}});
    // The bytes C2 81 and C2 9D are the UTF-8 forms of U+0081 and U+009D, control characters
    // beyond ASCII. Each pair is one character and so becomes one U+FFFD, not two. The carriage
    // return shows that the date is treated like the names.
    ExamData::ResultsFile::appendTestRecord(folder.dataFolder(),
                                            {2, "a\x7f\xc2\x81", "\xc2\x9d\x1b[2J", "\r3/4/2024", 1000, {}});
    ExamData::ResultsFile::appendTestRecord(folder.dataFolder(), threeResults()[0]);
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.status, 0);
    const QList<QByteArray> lines = run.output.split('\n');
    // The header, three results, and the empty piece after the last line end.
    QCOMPARE(lines.size(), 5);
    // U+FFFD in UTF-8.
    const QByteArray replaced = "\xef\xbf\xbd";
    // Lines end in CR LF and are split at LF, so the CR is still there. No bank was written, so
    // percentage and verdict are empty, and with no wrong answer the list of wrong questions is
    // empty too.
    QCOMPARE(lines[1], "000001," + replaced + "]0;owned" + replaced + ",Tab" + replaced
                           + "here,3/4/2024,1,0:00:01,0,,,\r");
    QCOMPARE(lines[2], "000002,a" + replaced + replaced + "," + replaced + replaced + "[2J," + replaced
                           + "3/4/2024,1,0:00:01,0,,,\r");
    QVERIFY(lines[3].startsWith("000123,Zo\xc3\xab,\"O'Brien, Jr.\",3/4/2024,754,"));
    // The CR that belongs to the line end is left out of the search. Bytes of 0x80 and above, such
    // as those of the ë, are negative where char is signed; the test for c >= 0 keeps them from
    // being taken for control characters.
    for (const QByteArray &line : lines)
        QVERIFY(std::none_of(line.begin(), line.end() - (line.endsWith('\r') ? 1 : 0),
                             [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; }));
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
    // Three empty fields, since this exam has no wrong question to list either. The line of the
    // first result shows that wrong questions are still listed without a bank, with only the two
    // fields after them empty.
    QCOMPARE(lines[2], QByteArray("654321,Bo,Kay,3/5/2024,60,0:01:00,0,,,\r"));
    QVERIFY(lines[1].endsWith("\"1, 3\",,\r"));
}

// With no data files at all the export still succeeds and gives the header line alone, so a script
// gets a valid table with no rows.
void ResultorCommandLineTest::csvWithoutResults()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    QCOMPARE(run.status, 0);
    // The header is cut from the expected text of the three results, its line end included.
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
    // Finish dates are stored as text, and the locale decides how they are read: in en_US 3/4/2024
    // is 4 March, which makes it the date cell 2024-03-04 expected below.
    const auto run = folder.start({QStringLiteral("--export-xlsx"), workbook}, QStringLiteral("en_US.UTF-8"));
    QCOMPARE(run.status, 0);
    const Readback cells = xlsxCells(workbook);
    if (!cells.missing.isEmpty())
        QSKIP(qPrintable(cells.missing));
    // Worked out from the three results, whose wrong questions are 1 and 3, none, and 1, 2 and 3.
    // Question 1 was right once in three, facility 0.333333. Its right answers 0, 1, 0 against the
    // rest of each score 1, 2, 0 give 1 / sqrt(2/3 * 2) = 0.866025. Question 2, with 1, 1, 0
    // against 0, 2, 0, gives (2/3) / sqrt(2/3 * 8/3) = 0.5. The name =SUM(A1) has to stay text and
    // not become a formula.
    for (const char *expected : {
             "Results frozen A2 filter A1:I4",
             "Results prints landscape 1 wide 0 high, repeating $1:$1",
             "Item statistics prints landscape 1 wide 0 high, repeating $1:$1",
             "Item statistics merged A7:G7",
             "Item statistics!A6 str What the columns say General",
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
    // Every column has a width set: nine on the results sheet and seven on the item statistics. A
    // column added to either sheet changes this number.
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
    // LibreOffice keeps its profile and settings under the home folder. Together with
    // UserInstallation below, this keeps the test away from the profile of whoever runs it.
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
    // Shown values, not stored ones: the whole number 100 appears as 100.0 through its format, and
    // the total time as hours, minutes and seconds. =SUM(A1) comes back as typed, which proves
    // that the program did not calculate it.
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
    // Question 1 is wrong in two of the three exams, hence 66.7 %. Only the result with 100 % is
    // above the pass mark of 70 %; the other two have 33.3 and 0. The period runs from the
    // earliest finish date to the latest.
    for (const char *expected :
         {"Results recorded: 3", "Period: finished from 3/4/2024 to 3/6/2024",
          "Passed (more than 70 % answered correctly): 1 of 3", "Q1", "2 wrong (66.7 %)",
          "Which organ clears creatinine?", "Caf\u00e9ine is which kind of drug?", "O'Brien, Jr., Zo\u00eb",
          "3/6/2024", "1:02:05", "33.3", "100.0", "not passed", "Item statistics: the questions to look at",
          "No question is flagged.", "Page 1 of 3", "Page 3 of 3"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

// A result the exam recorder dated in year, month and day, as it does where the system's short date
// is not in figures, counts in the report's period and is a date in the workbook.
void ResultorCommandLineTest::recorderDatesAreDates()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    // The fourth result, so it lands in row 5 of the workbook, below the header and the three
    // others. Its date is later than theirs and therefore becomes the end of the report's period.
    ExamData::ResultsFile::appendTestRecord(folder.dataFolder(), {7, "Ann", "Lee", "2027-01-01", 1000, {}});
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(folder.start({QStringLiteral("--report"), pdf}, QStringLiteral("en_US.UTF-8")).status, 0);
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Period: finished from 3/4/2024 to 1/1/2027")), qPrintable(text));
    // The sentence about unreadable dates must be absent: a date that was merely skipped would
    // bring it in.
    QVERIFY2(!text.contains(QStringLiteral("does not read as a date")), qPrintable(text));

    const QString workbook = folder.filePath(QStringLiteral("out.xlsx"));
    QCOMPARE(folder.start({QStringLiteral("--export-xlsx"), workbook}, QStringLiteral("en_US.UTF-8")).status,
             0);
    const Readback cells = xlsxCells(workbook);
    if (!cells.missing.isEmpty())
        QSKIP(qPrintable(cells.missing));
    QVERIFY2(cells.lines.contains(QStringLiteral("Results!D5 datetime 2027-01-01 00:00:00 mm-dd-yy")),
             qPrintable(cells.lines.join('\n')));
}

// Neither file there: one page that says so.
void ResultorCommandLineTest::reportOfNoFiles()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(folder.start({QStringLiteral("--report"), pdf}).status, 0);
    const QString text = pdfText(pdf);
    // Each section says why it is empty instead of being left out, and the pages are still
    // numbered, two of them.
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
    // Positions of the wrong answers, counted from 0: the first exam missed questions 2 and 5. All
    // four missed question 5 and none missed question 4.
    const std::vector<std::vector<std::int16_t>> wrong{{1, 4}, {0, 2, 4}, {4, 0, 2}, {4}};
    for (std::size_t exam = 0; exam < wrong.size(); ++exam)
        ExamData::ResultsFile::appendTestRecord(
            folder.dataFolder(),
            {int(exam + 1), "A", "B", exam == 0 ? "later" : "3/4/2024", 1000, wrong[exam]});
    // Five questions, so that position 4, the highest above, is still in the bank and all four
    // exams count.
    std::vector<ExamData::QuestionRecord> bank;
    for (int question = 1; question <= 5; ++question)
        bank.push_back({"Question " + std::to_string(question), {"a", "b", "c", "d"}, 0});
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bank);
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(folder.start({QStringLiteral("--report"), pdf}, QStringLiteral("en_US.UTF-8")).status, 0);
    const QString text = pdfText(pdf);
    // The undated exam is left out of the period only; it still counts in the statistics below,
    // which speak of 4 exams. The other three finished on one day, so both ends of the period are
    // the same.
    QVERIFY(text.contains(QStringLiteral("Period: finished from 3/4/2024 to 3/4/2024 (1 result has a finish "
                                         "date that does not read as a date)")));
    // Read in the order drawn, so that the cells of a table row follow each other with one blank
    // between them and a row can be compared as one string.
    const QString drawn = pdfText(pdf, TextOrder::Drawn);
    // Question 2 was missed by one of four, facility 0.75, and its discrimination -1/sqrt(3) =
    // -0.577 is shown as -0.58. Questions 5 and 4 were answered alike by everyone, so they have a
    // dash for the discrimination. The rows are matched as one string, which also fixes their
    // order.
    const QString rows = QStringLiteral("Q2 1 of 4 0.75 -0.58 %1 Question 2 "
                                        "Q5 4 of 4 0.00 \u2013 too hard Question 5 "
                                        "Q4 0 of 4 1.00 \u2013 too easy Question 4 ")
                             .arg(QLatin1String(KeyFlagText));
    QVERIFY2(drawn.contains(rows), qPrintable(drawn));
    // Question 1 has no flag and so no row here. The table of the most-missed questions words it
    // differently, as "2 wrong", so that entry cannot match.
    QVERIFY(!drawn.contains(QStringLiteral("Q1 2 of 4")));
}

// A period on the command line keeps the results finished in it; the report names it, and the
// result whose finish date is no date, left out.
void ResultorCommandLineTest::reportOfAPeriod()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fillWithUndated(folder);
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    const auto run = folder.start(
        {QStringLiteral("--report"), pdf, QStringLiteral("--from"), QStringLiteral("2024-03-05")},
        QStringLiteral("en_US.UTF-8"));
    QCOMPARE(run.status, 0);
    // Leaving a result out is told on standard error but is not a failure: the status is 0 and the
    // report is written.
    QCOMPARE(
        lastErrorLine(run.errors),
        QStringLiteral("Resultor: ") + pdf
            + QStringLiteral(": 1 result is left out of the period, as its finish date does not read as a "
                             "date."));
    const QString text = pdfText(pdf);
    // Of the three dated results the one of 3/4/2024 is too early, which leaves two, one of them
    // passed. The pass rate is that of the period and not of the whole file.
    for (const char *expected : {"Results in the period: 2",
                                 "Period: finished on 3/5/2024 or later, as asked (1 result is left out: its "
                                 "finish date does not read as a date)",
                                 "Passed (more than 70 % answered correctly): 1 of 2", "Kay, Bo"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("O'Brien")));
    QVERIFY(!text.contains(QStringLiteral("Undated")));
}

// A question whose key is wrong gets its flag, first of all, in the report with its whole text
// and in the workbook, whose legend says what the flag means.
void ResultorCommandLineTest::wrongKey()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fillWithWrongKey(folder);
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    const QString workbook = folder.filePath(QStringLiteral("out.xlsx"));
    // One run writes both the report and the workbook, so this also checks that the two options
    // work together.
    QCOMPARE(folder
                 .start({QStringLiteral("--report"), pdf, QStringLiteral("--export-xlsx"), workbook},
                        QStringLiteral("en_US.UTF-8"))
                 .status,
             0);
    // Finds the page by its heading and not by its number. If no page has it, value(0) gives an
    // empty string, and the check below fails with a message instead of reading past the end of
    // the list.
    const QString statisticsPage = pdfText(pdf, TextOrder::Drawn)
                                       .split(QLatin1Char('\f'))
                                       .filter(QStringLiteral("Item statistics:"))
                                       .value(0);
    // The question's text is longer than its column and is drawn on several lines, which the
    // reduced blanks join again. The Q at the end begins the next row, so the match shows that
    // nothing was cut off or added after the text.
    const QString first = QStringLiteral("To look at Text Q4 4 of 8 0.50 -0.94 %1 %2 Q")
                              .arg(QLatin1String(KeyFlagText), KeyedWronglyText);
    QVERIFY2(statisticsPage.contains(first), qPrintable(statisticsPage));

    const Readback cells = xlsxCells(workbook);
    if (!cells.missing.isEmpty())
        QSKIP(qPrintable(cells.missing));
    // Question 4 was right in the last four exams only, and the rest of each score is 7, 7, 7, 7,
    // 4, 4, 4, 2. The products of the deviations add up to -7 and their squares to 2 and 27.5, so
    // the discrimination is -7 / sqrt(55) = -0.94388.
    for (const QString &expected :
         {QStringLiteral("Item statistics!A2 int 4 General"),
          QStringLiteral("Item statistics!F2 float -0.94388 0.00"),
          QStringLiteral("Item statistics!G2 str %1 General").arg(QLatin1String(KeyFlagText))})
        QVERIFY2(cells.lines.contains(expected),
                 qPrintable(expected + QStringLiteral(" not in:\n") + cells.lines.join('\n')));
    // The lines of column A hold the question numbers and the legend below the table; the flag
    // must be explained there exactly once.
    const QStringList legend = cells.lines.filter(QStringLiteral("Item statistics!A"));
    QVERIFY2(legend.filter(QStringLiteral("To look at: \"%1\"").arg(QLatin1String(KeyFlagText))).size() == 1,
             qPrintable(legend.join('\n')));
}

void ResultorCommandLineTest::period_data()
{
    QTest::addColumn<QStringList>("period");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QString>("told");

    // The message names the target as it was given, here "-" for standard output.
    const QString leftOut = QStringLiteral(
        "Resultor: -: 1 result is left out of the period, as its finish date does not read as a date.");
    // Without a period the undated result is listed like the others and nothing is said about it;
    // with --from or --to it cannot be placed and is left out, even where no result remains.
    QTest::newRow("every result") << QStringList{} << QStringList{"000123", "654321", "000042", "777777"}
                                  << "";
    QTest::newRow("from") << QStringList{"--from", "2024-03-05"} << QStringList{"654321", "000042"}
                          << leftOut;
    QTest::newRow("to") << QStringList{"--to", "2024-03-04"} << QStringList{"000123"} << leftOut;
    QTest::newRow("one day, both ends included")
        << QStringList{"--from", "2024-03-05", "--to", "2024-03-05"} << QStringList{"654321"} << leftOut;
    // Also written with "=" to cover that form of the option. An empty period is no error: the
    // export still ends with status 0.
    QTest::newRow("none in the period") << QStringList{"--from=2025-01-01"} << QStringList{} << leftOut;
}

void ResultorCommandLineTest::period()
{
    QFETCH(QStringList, period);
    QFETCH(QStringList, numbers);
    QFETCH(QString, told);

    SuiteFolder folder(QStringLiteral(RESULTOR));
    fillWithUndated(folder);
    const auto run = folder.start(QStringList{QStringLiteral("--export-csv"), QStringLiteral("-")} + period,
                                  QStringLiteral("en_US.UTF-8"));
    QCOMPARE(run.status, 0);
    QStringList listed;
    // Skips the header, and the empty piece after the last line end, then keeps the first field.
    // Employee numbers have no comma or quote, so cutting at the first comma is enough.
    for (const QByteArray &line : run.output.split('\n').mid(1, -1))
        if (!line.isEmpty())
            listed << QString::fromUtf8(line.left(line.indexOf(',')));
    QCOMPARE(listed, numbers);
    QCOMPARE(lastErrorLine(run.errors), told);
}

// One row for each kind of file, since the refusal has to hold whichever of them is to be written.
void ResultorCommandLineTest::readOnlyTarget_data()
{
    QTest::addColumn<QString>("option");

    QTest::newRow("CSV") << "--export-csv";
    QTest::newRow("workbook") << "--export-xlsx";
    QTest::newRow("report") << "--report";
}

// A file that its owner made read-only is not replaced, though its folder could be written.
void ResultorCommandLineTest::readOnlyTarget()
{
    QFETCH(QString, option);

    SuiteFolder folder(QStringLiteral(RESULTOR));
    fill(folder, true);
    QVERIFY(folder.write(QStringLiteral("kept"), "other work"));
    const QByteArray path = QFile::encodeName(folder.filePath(QStringLiteral("kept")));
    // Only the file is made read-only. Replacing it by a rename needs no more than write access to
    // the folder, so the system alone would not prevent it and the program has to check the file's
    // own mode.
    QVERIFY(::chmod(path.constData(), 0444) == 0);
    const auto run = folder.start({option, QStringLiteral("kept")});
    QCOMPARE(run.status, 1);
    QCOMPARE(lastErrorLine(run.errors), QStringLiteral("Resultor: kept is not written: it is read-only"));
    QCOMPARE(folder.read(QStringLiteral("kept")), QByteArray("other work"));
    struct stat status {};
    QVERIFY(::stat(path.constData(), &status) == 0);
    // The mask keeps the permission bits and drops the file type, which stat() reports in the same
    // field.
    QCOMPARE(status.st_mode & 07777, mode_t(0444));
    // The folder holds what it held before, the kept file included: the refused run adds nothing
    // of its own.
    QCOMPARE(folder.entries(), (QStringList{"Resultor", "kept", "questions.dat", "teststaken.dat"}));
}

// A workbook export killed while it writes leaves no copy of the results in the temporary folder,
// and beside its target only its own temporary file, which the next export removes. Written to
// standard output, it leaves nothing at all.
void ResultorCommandLineTest::killedWorkbookLeavesNoCopy()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    // As many results as this keep the export busy long enough for the loop below to see its first
    // file and kill it midway.
    QVERIFY(folder.write(QStringLiteral("teststaken.dat"), manyResults(32767)));
    TestFolder temporary;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the program's temporary files to an empty folder of the test, where anything left
    // behind can be seen.
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    environment.remove(QStringLiteral("DISPLAY"));
    QProcess exporting;
    exporting.setProcessEnvironment(environment);
    exporting.setWorkingDirectory(folder.path());
    // Started directly, as folder.start() gives back an exit status and so comes too late to kill
    // the program while it works.
    exporting.start(folder.filePath(QStringLiteral("Resultor")),
                    {QStringLiteral("--export-xlsx"), QStringLiteral("out.xlsx")});
    // Killed as soon as it has made a file of its own, beside the target or in the temporary
    // folder, while the spreadsheet library builds the workbook.
    const QStringList ownTemporary{QStringLiteral(".out.xlsx.tmp.*")};
    const QDeadlineTimer deadline(60000);
    // Ends at the first file in either place, but also when the time is up or the program has
    // stopped by itself, so that a broken export cannot hang the test.
    while (QDir(folder.path()).entryList(ownTemporary, QDir::Files | QDir::Hidden).isEmpty()
           && temporary.entries().isEmpty() && !deadline.hasExpired()
           && exporting.state() != QProcess::NotRunning)
        QThread::usleep(200);
    exporting.kill();
    QVERIFY(exporting.waitForFinished(60000));
    // Proves that the program really was killed at work. Had it finished first, the checks below
    // would say nothing about an interrupted export.
    QCOMPARE(exporting.exitStatus(), QProcess::CrashExit);
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    // The program, the results file and one unfinished temporary file. The target's own name is
    // not among them: out.xlsx appears only when it is complete.
    QCOMPARE(left.size(), 3);
    QVERIFY2(left.filter(QRegularExpression(QStringLiteral("^\\.out\\.xlsx\\.tmp\\."))).size() == 1,
             qPrintable(left.join(',')));
    QCOMPARE(temporary.entries(), QStringList{});

    // Fewer results, for a quicker reading back.
    QVERIFY(folder.write(QStringLiteral("teststaken.dat"), manyResults(3)));
    // Set in the test's own environment this time, for the runs made through folder.start().
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto again = folder.start({QStringLiteral("--export-xlsx"), QStringLiteral("out.xlsx")});
    QCOMPARE(again.status, 0);
    QCOMPARE(folder.entries(), (QStringList{"Resultor", "out.xlsx", "teststaken.dat"}));
    const auto toOutput = folder.start({QStringLiteral("--export-xlsx"), QStringLiteral("-")});
    qunsetenv("TMPDIR");
    QCOMPARE(toOutput.status, 0);
    QCOMPARE(temporary.entries(), QStringList{});
    // The same workbook, but for the moment it was made at.
    QVERIFY(folder.write(QStringLiteral("output.xlsx"), toOutput.output));
    const Readback written = xlsxCells(folder.filePath(QStringLiteral("out.xlsx")));
    // Without openpyxl the cells cannot be compared; the output is then only checked to begin like
    // a ZIP archive, the container of every .xlsx file.
    if (written.missing.isEmpty())
        QCOMPARE(xlsxCells(folder.filePath(QStringLiteral("output.xlsx"))).lines, written.lines);
    else
        QVERIFY(toOutput.output.startsWith("PK\x03\x04"));
}

// Printed through a print system of the test's own to a queue that writes a file, the pages are
// those of the report as a PDF, page for page.
void ResultorCommandLineTest::printThroughCups()
{
    const PrivateCups cups;
    // A machine without CUPS skips the test, while a scheduler that is installed but does not
    // start fails it, with its log in the message.
    if (!cups.missing().isEmpty())
        QSKIP(qPrintable(cups.missing()));
    QVERIFY2(cups.failure().isEmpty(), qPrintable(cups.failure()));
    SuiteFolder folder(QStringLiteral(RESULTOR));
    fillWithWrongKey(folder);
    // Makes the CUPS library in the started program talk to the private scheduler's socket and not
    // to the machine's own print system.
    qputenv("CUPS_SERVER", QFile::encodeName(cups.socket()));
    const auto printed =
        folder.start({QStringLiteral("--print-report"), QString::fromLatin1(PrivateCups::QueueName)},
                     QStringLiteral("en_US.UTF-8"));
    // Run while CUPS_SERVER is still set, so the list of printers in its message holds the test's
    // one queue and no printer of the machine.
    const auto unknown = folder.start({QStringLiteral("--print-report"), QStringLiteral("Elsewhere")});
    // Unset before the first check: a failed check returns from the test at once and would leave
    // the variable set for the tests that follow.
    qunsetenv("CUPS_SERVER");
    QVERIFY2(printed.status == 0, printed.errors.constData());
    // Status 0 means no more than that the job was handed over. The queue writes its file later,
    // so the PDF must not be read before this returns true.
    QVERIFY2(cups.waitForPrinted(), qPrintable(cups.log()));
    QCOMPARE(unknown.status, 1);
    QCOMPARE(lastErrorLine(unknown.errors),
             QStringLiteral("Resultor: there is no printer Elsewhere; the printers are: ExamQueue"));

    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    // Made with the same locale as the printed report, or the dates in the two would differ.
    QCOMPARE(folder.start({QStringLiteral("--report"), pdf}, QStringLiteral("en_US.UTF-8")).status, 0);
    const QStringList pages = pdfPages(pdf);
    QCOMPARE(pages.size(), 3);
    QCOMPARE(pdfPages(cups.printed()), pages);
}

// Every question tied with the tenth most missed is listed, on pages of their own where they do
// not fit; of the flagged questions the worst hundred are, and the others counted.
void ResultorCommandLineTest::reportTies()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    // The one exam misses questions 1 to 130 and has the last of the 131 right. Each of the 130
    // was missed once, so all of them tie with the tenth.
    std::vector<std::int16_t> all(130);
    std::iota(all.begin(), all.end(), std::int16_t(0));
    ExamData::ResultsFile::appendTestRecord(folder.dataFolder(), {1, "A", "B", "3/4/2024", 1000, all});
    std::vector<ExamData::QuestionRecord> bank(131, {"Same", {"a", "b", "c", "d"}, 0});
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bank);
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    QCOMPARE(folder.start({QStringLiteral("--report"), pdf}).status, 0);
    const QString text = pdfText(pdf);
    QVERIFY(text.contains(QStringLiteral("The ten most-missed questions, with all tied with the tenth")));
    QVERIFY(text.contains(QStringLiteral("The most-missed questions, continued")));
    // The word boundary and the blank after the number keep Q1 from matching in the row of Q11 or
    // Q101, so every question needs a row of its own.
    for (int question = 1; question <= 130; ++question)
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\bQ%1 +1 wrong").arg(question))),
                 qPrintable(QString::number(question)));
    QVERIFY(!text.contains(QRegularExpression(QStringLiteral("\\bQ131 +1 wrong"))));
    // Counts the rows of the item statistics: one wrong of one exam, facility 0.00. The
    // most-missed table has "1 wrong" in this place and is not counted.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("\\bQ\\d+ +1 of 1 +0.00 "))), 100);
    // All 131 questions are flagged: 130 that nobody had right and one that everybody had. A
    // hundred are listed, which leaves 31.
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
    // Written with "./" to show that another spelling of the path is recognised as the same file.
    // The message repeats the name as it was given.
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
    // Both files are read before the run, so that the comparison afterwards covers every byte of
    // them, whichever one the row names as its target.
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
    // One result here and three in the program's own folder, so the output tells which of the two
    // folders was read.
    ExamData::ResultsFile::appendTestRecord(elsewhere.dataFolder(), threeResults()[1]);
    // The folder "gone" is never made, so the setting names a place that does not exist.
    const QString named = setting == int(Setting::NamesAMissingFolder)
                              ? elsewhere.filePath(QStringLiteral("gone"))
                              : elsewhere.path();
    QVERIFY(folder.write(QStringLiteral("data-folder"), QFile::encodeName(named) + '\n'));
    // Adds write permission for others and keeps the remaining permissions, so that this bit alone
    // decides whether the setting is used.
    if (setting == int(Setting::WritableByOthers))
        QVERIFY(QFile::setPermissions(folder.filePath(QStringLiteral("data-folder")),
                                      QFile::permissions(folder.filePath(QStringLiteral("data-folder")))
                                          | QFileDevice::WriteOther));
    const auto run = folder.start({QStringLiteral("--export-csv"), QStringLiteral("-")});
    // The program's own folder holds three good results, yet nothing may be printed: falling back
    // to them would pass off other data as those of the named folder.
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
    // The setting is passed over with a message and the program's own folder is read, so all three
    // results appear and the status is 0.
    if (setting == int(Setting::WritableByOthers)) {
        QCOMPARE(run.output, threeResultsCsv());
        QVERIFY2(lastErrorLine(run.errors).startsWith(QStringLiteral("Resultor: the setting ")),
                 run.errors.constData());
    } else {
        // Only messages of the program itself are ruled out; anything else on standard error does
        // not fail the test.
        QVERIFY2(!run.errors.contains("Resultor:"), run.errors.constData());
        // The other folder has no question bank, so percentage and verdict are empty although the
        // program's own folder has one: the bank is taken from the named folder too.
        QCOMPARE(run.output, header + "654321,Bo,Kay,3/5/2024,60,0:01:00,0,,,\r\n");
    }
}

void ResultorCommandLineTest::helpAndVersion()
{
    SuiteFolder folder(QStringLiteral(RESULTOR));
    const auto help = folder.start({QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    // Only the options and their value names are compared, so the explanations in the help text
    // can be reworded freely.
    QVERIFY(help.output.contains("--export-csv <file>"));
    QVERIFY(help.output.contains("--report <file>"));
    QVERIFY(help.output.contains("--print-report <printer>"));
    QVERIFY(help.output.contains("--from <date>"));
    QVERIFY(help.output.contains("--to <date>"));
    const auto version = folder.start({QStringLiteral("--version")});
    QCOMPARE(version.status, 0);
    // Has to be changed together with the program's version.
    QVERIFY(version.output.contains("1.1.0"));
}

void ResultorCommandLineTest::failures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<QString>("reason");

    // An empty value means that no results file is written for the row.
    const QByteArray none;
    QTest::newRow("unknown option") << QStringList{"--delete"} << none
                                    << "Resultor: Unknown option 'delete'.";
    QTest::newRow("stray argument") << QStringList{"out.csv"} << none
                                    << "Resultor: unexpected argument 'out.csv' (see --help)";
    QTest::newRow("no file after the option")
        << QStringList{"--export-csv"} << none << "Resultor: Missing value after '--export-csv'.";
    // The reason ends after the colon because what follows is compared by its beginning only, and
    // the rest depends on the system.
    QTest::newRow("folder of the file missing") << QStringList{"--export-csv", "missing/out.csv"} << none
                                                << "Resultor: missing/out.csv cannot be written: ";
    // The bytes 02 00 announce two records and the file ends there, so reading it must fail and no
    // report may be made from it.
    QTest::newRow("damaged results file")
        << QStringList{"--report", "out.pdf"} << QByteArray::fromHex("0200") << "Resultor: ";
    // A real day, but without the leading zeros: the form is strict, so that a period never
    // depends on the locale.
    QTest::newRow("a period's start that is no date")
        << QStringList{"--export-csv", "out.csv", "--from", "2024-3-5"} << none
        << "Resultor: --from 2024-3-5 is not a date of the form yyyy-MM-dd (as 2027-01-31)";
    QTest::newRow("a day that is not in the calendar")
        << QStringList{"--report", "out.pdf", "--to", "2024-02-30"} << none
        << "Resultor: --to 2024-02-30 is not a date of the form yyyy-MM-dd (as 2027-01-31)";
    // Each date is good by itself; only the two together are refused. Equal dates are allowed, as
    // a row of period_data() shows.
    QTest::newRow("a period that ends before it starts")
        << QStringList{"--export-csv", "out.csv", "--from", "2024-03-05", "--to", "2024-03-04"} << none
        << "Resultor: the period starts on 2024-03-05, after its end on 2024-03-04";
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
    // out.csv and out.pdf are the targets that the rows name, and neither may exist after a
    // failure, not even empty or half written.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("out.csv"))));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("out.pdf"))));
}

QTEST_GUILESS_MAIN(ResultorCommandLineTest)
#include "ResultorCommandLineTest.moc"
