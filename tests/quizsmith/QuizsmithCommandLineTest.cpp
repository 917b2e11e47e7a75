/*
 * Runs the built Quizsmith as a process of its own and checks its exit status, its two output
 * streams and the bank file it leaves behind. A test prepares a SuiteFolder, stores a bank in it
 * where one is needed, starts the program with arguments and, for "-" as the import file, with
 * standard input. Stored, StoredText and StoredGift are one bank in three forms and have to be
 * changed together, because exports are compared with the two texts and imports of them with the
 * records.
 */
#include "QuestionBankFile.h"
#include "SuiteFolder.h"

#include <QTest>

#include <sys/stat.h>

using ExamData::QuestionRecord;

namespace {

// The first record gathers what is awkward to write: a letter outside ASCII, a comma, an empty
// answer and braces beside a percent sign. The two correct answers are the first and the last
// position, 0 and 3.
const std::vector<QuestionRecord> Stored{
    {"Caf\u00e9ine, or coffee?", {"Stimulant", "Opioid", "", "50 % {x}"}, 0},
    {"Last", {"a", "b", "c", "d"}, 3},
};

// The empty answer is a bare "-" with no blank after it, and braces need no escape in this form.
// The accented letter is two bytes of UTF-8.
const QByteArray StoredText = "Q: Caf\xc3\xa9ine, or coffee?\n+ Stimulant\n- Opioid\n-\n- 50 % {x}\n"
                              "\n"
                              "Q: Last\n- a\n- b\n- c\n+ d\n";

// Braces enclose the answers in GIFT, so those within an answer carry a backslash. The empty
// answer is a "~" alone.
const QByteArray StoredGift = "Caf\xc3\xa9ine, or coffee? {\n=Stimulant\n~Opioid\n~\n~50 % \\{x\\}\n}\n"
                              "\n"
                              "Last {\n~a\n~b\n~c\n=d\n}\n";

// The raw bytes, so that a comparison also notices a bank that was rewritten with equal questions
// but different bytes.
QByteArray bankBytes(const SuiteFolder &folder)
{
    return folder.read(QString::fromLatin1(ExamData::QuestionBankFile::FileName));
}

void store(const SuiteFolder &folder, const std::vector<QuestionRecord> &bank)
{
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bank);
}

// Which file the bank's name leads to: a save replaces it with another one.
ino_t bankFile(const SuiteFolder &folder)
{
    // Gives 0 when the file cannot be looked up, for example when there is no bank. The path is
    // first put into the encoding of file names that stat() takes.
    struct stat status {};
    const QByteArray path =
        QFile::encodeName(folder.filePath(QString::fromLatin1(ExamData::QuestionBankFile::FileName)));
    return ::stat(path.constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

class QuizsmithCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void exportBank_data();
    void exportBank();
    void importAppends_data();
    void importAppends();
    void exportThenImport();
    void importRefused_data();
    void importRefused();
    void skipUnsupported();
    void usage_data();
    void usage();
};

void QuizsmithCommandLineTest::exportBank_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("text form to a file") << QStringList{"--export", "bank.txt"} << "bank.txt" << StoredText;
    // With no --format, the suffix ".gift" of the file name decides the form.
    QTest::newRow("GIFT by the name") << QStringList{"--export", "bank.gift"} << "bank.gift" << StoredGift;
    // The option wins over the name: a ".txt" file gets GIFT.
    QTest::newRow("GIFT by the option")
        << QStringList{"--export", "bank.txt", "--format", "gift"} << "bank.txt" << StoredGift;
    // "-" sends the export to standard output. The empty file name tells the test to look there.
    QTest::newRow("standard output") << QStringList{"--export", "-"} << "" << StoredText;
}

void QuizsmithCommandLineTest::exportBank()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QByteArray, expected);

    SuiteFolder folder(QStringLiteral(QUIZSMITH));
    store(folder, Stored);
    // Taken before the run, because an export must only read the bank; the same bytes are expected
    // afterwards.
    const QByteArray before = bankBytes(folder);
    const auto run = folder.start(arguments);
    QCOMPARE(run.status, 0);
    QCOMPARE(file.isEmpty() ? run.output : folder.read(file), expected);
    QCOMPARE(bankBytes(folder), before);
}

void QuizsmithCommandLineTest::importAppends_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");

    QTest::newRow("text form") << "new.txt" << StoredText;
    QTest::newRow("GIFT") << "new.gift" << StoredGift;
    // The three bytes in front are the UTF-8 byte-order mark. Neither the mark nor the carriage
    // returns may end up in the questions, which are expected to equal those of the plain file.
    QTest::newRow("text form with a byte-order mark and CR LF")
        << "new.txt" << QByteArray("\xef\xbb\xbf" + StoredText).replace("\n", "\r\n");
    // There is no file name to tell the form here, and the text form is read.
    QTest::newRow("standard input") << "-" << StoredText;
}

// The questions go after those of the bank, which is saved.
void QuizsmithCommandLineTest::importAppends()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);

    SuiteFolder folder(QStringLiteral(QUIZSMITH));
    // The bank starts with "Last", which the imported text holds too. The expected bank is Last,
    // Caféine, Last: a question already present is appended again, not merged or skipped.
    store(folder, {Stored[1]});
    const bool standardInput = file == QLatin1String("-");
    if (!standardInput)
        QVERIFY(folder.write(file, text));
    // The text goes in through standard input only for "-"; otherwise the program gets the file
    // written above and an empty input.
    const auto run =
        folder.start({QStringLiteral("--import"), file}, {}, standardInput ? text : QByteArray());
    QCOMPARE(run.status, 0);
    QCOMPARE(lastErrorLine(run.errors), QStringLiteral("Quizsmith: imported 2 questions from %1")
                                            .arg(standardInput ? "standard input" : file));
    // Loaded again from the folder, so the check covers what the program saved and not just what
    // it reported.
    const auto bank = ExamData::QuestionBankFile::loadQuestionBank(folder.dataFolder()).questions();
    QVERIFY(bank == (std::vector<QuestionRecord>{Stored[1], Stored[0], Stored[1]}));
}

// Exported and imported into an empty folder, the bank file comes back byte for byte.
void QuizsmithCommandLineTest::exportThenImport()
{
    SuiteFolder from(QStringLiteral(QUIZSMITH));
    store(from, Stored);
    QCOMPARE(from.start({QStringLiteral("--export"), QStringLiteral("bank.txt")}).status, 0);
    // A second folder in which nothing is stored, so the imported questions make up the whole
    // bank.
    SuiteFolder to(QStringLiteral(QUIZSMITH));
    QVERIFY(to.write(QStringLiteral("bank.txt"), from.read(QStringLiteral("bank.txt"))));
    QCOMPARE(to.start({QStringLiteral("--import"), QStringLiteral("bank.txt")}).status, 0);
    QCOMPARE(bankBytes(to), bankBytes(from));
}

void QuizsmithCommandLineTest::importRefused_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("problems");

    QTest::newRow("every problem with its line")
        << "new.txt"
        << QByteArray("Q: ok\n+ a\n- b\n- c\n- d\nQ: short\n+ a\nQ: \xc5\x81\n+ a\n- b\n- c\n- d\n")
        << QStringList{"new.txt:6: the question has 1 answer instead of 4",
                       "new.txt:8: the text holds a character that Windows-1252 cannot store",
                       "Quizsmith: nothing imported because of the 2 problems above in new.txt"};
    QTest::newRow("an error beside an unsupported question")
        << "new.gift" << QByteArray("Sky is blue {T}\n\nOk {=a ~b ~c ~d\n")
        << QStringList{"new.gift:3: the answers' \"{\" is never closed",
                       "Quizsmith: nothing imported because of the 1 problem above in new.gift"};
    // Without --skip-unsupported one question of another kind holds back the whole file, even the
    // good question before it.
    QTest::newRow("unsupported GIFT question")
        << "new.gift" << QByteArray("Ok {=a ~b ~c ~d}\n\nSky is blue {T}\n")
        << QStringList{
               "new.gift:3: a true-false question or one of another kind",
               "Quizsmith: nothing imported: new.gift holds 1 question of a kind the bank cannot hold "
               "(--skip-unsupported leaves such questions out)"};
    // An empty name means that no file is written; the test then asks for new.txt all the same.
    QTest::newRow("file missing") << "" << QByteArray()
                                  << QStringList{
                                         "Quizsmith: new.txt cannot be read: No such file or directory"};
    QTest::newRow("no question")
        << "new.txt" << QByteArray()
        << QStringList{"Quizsmith: nothing imported: new.txt holds no question the bank can hold"};
    QTest::newRow("comments only")
        << "new.gift" << QByteArray("// nothing yet\n\n$CATEGORY: drugs\n")
        << QStringList{"Quizsmith: nothing imported: new.gift holds no question the bank can hold"};
    // Messages about "-" say "standard input" where a file's name would stand.
    QTest::newRow("standard input with a problem")
        << "-" << QByteArray("Q: short\n+ a\n")
        << QStringList{"standard input:1: the question has 1 answer instead of 4",
                       "Quizsmith: nothing imported because of the 1 problem above in standard input"};
    QTest::newRow("standard input without a question")
        << "-" << QByteArray("# none\n")
        << QStringList{"Quizsmith: nothing imported: standard input holds no question the bank can hold"};
}

// A refused import names every problem and leaves the bank as it was: the same file, not a copy
// saved over it.
void QuizsmithCommandLineTest::importRefused()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, problems);

    SuiteFolder folder(QStringLiteral(QUIZSMITH));
    store(folder, Stored);
    const QByteArray before = bankBytes(folder);
    // Taken before the run, together with the bytes. A save that wrote the same content would pass
    // the comparison of bytes but leave another file under the name.
    const ino_t bank = bankFile(folder);
    const bool standardInput = file == QLatin1String("-");
    if (!file.isEmpty() && !standardInput)
        QVERIFY(folder.write(file, text));
    const auto run =
        folder.start({QStringLiteral("--import"), file.isEmpty() ? QStringLiteral("new.txt") : file}, {},
                     standardInput ? text : QByteArray());
    QCOMPARE(run.status, 1);
    // The text ends in a line end, which would give an empty last piece; empty pieces are dropped.
    // The whole list is compared, so an extra line or another order fails as well.
    const QStringList lines = QString::fromUtf8(run.errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines, problems);
    QCOMPARE(bankBytes(folder), before);
    QCOMPARE(bankFile(folder), bank);
}

void QuizsmithCommandLineTest::skipUnsupported()
{
    SuiteFolder folder(QStringLiteral(QUIZSMITH));
    QVERIFY(folder.write(QStringLiteral("new.gift"),
                         "Ok {=a ~b ~c ~d}\n\nSky is blue {T}\n\n::T::Too {~a#no =b ~c ~d}\n"));
    const auto run = folder.start(
        {QStringLiteral("--import"), QStringLiteral("new.gift"), QStringLiteral("--skip-unsupported")});
    QCOMPARE(run.status, 0);
    // The question left out is still reported with its line, although the import succeeds.
    QVERIFY(run.errors.contains("new.gift:3: a true-false question"));
    // The losses are counted over the imported questions and follow the number of them in the same
    // line.
    QCOMPARE(
        lastErrorLine(run.errors),
        QStringLiteral("Quizsmith: imported 2 questions from new.gift; feedback dropped from 1 question; "
                       "titles dropped from 1 question"));
    const auto bank = ExamData::QuestionBankFile::loadQuestionBank(folder.dataFolder()).questions();
    QCOMPARE(bank.size(), 2u);
    // "Too" moves up to position 1, since the skipped question leaves no gap.
    QCOMPARE(bank[1].questionText, std::string("Too"));
    QCOMPARE(bank[1].correctAnswer, 1);
}

void QuizsmithCommandLineTest::usage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("reason");

    QTest::newRow("help") << QStringList{"--help"} << 0 << "--skip-unsupported"
                          << "";
    // This text has to change whenever the program's version does.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "1.1.0"
                             << "";
    // --format alone asks for no work, so it is an error and not a silent success.
    QTest::newRow("nothing to do") << QStringList{"--format", "gift"} << 1 << ""
                                   << "Quizsmith: nothing to do: give --import or --export (see --help)";
    QTest::newRow("unknown form") << QStringList{"--export", "x", "--format", "csv"} << 1 << ""
                                  << "Quizsmith: unknown format 'csv' (text or gift)";
    QTest::newRow("unknown option") << QStringList{"--save"} << 1 << ""
                                    << "Quizsmith: Unknown option 'save'.";
    // No bank is stored in this test, so the name alone has to bring the refusal, not a file
    // already there.
    QTest::newRow("export over the bank")
        << QStringList{"--export", "questions.dat"} << 1 << ""
        << "Quizsmith: questions.dat is not written: it is one of the exam suite's own files";
}

void QuizsmithCommandLineTest::usage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, reason);

    SuiteFolder folder(QStringLiteral(QUIZSMITH));
    const auto run = folder.start(arguments);
    QCOMPARE(run.status, status);
    // The error rows leave `output` empty, which any text contains; for them the status and the
    // reason decide.
    QVERIFY(QString::fromUtf8(run.output).contains(output));
    if (!reason.isEmpty())
        QCOMPARE(lastErrorLine(run.errors), reason);
    // "x" is the target of the row with the unknown format, so a bad format must be noticed before
    // the file is created. The next line asks the same for the bank's own name.
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("x"))));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("questions.dat"))));
}

// No window is made in this process, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(QuizsmithCommandLineTest)
#include "QuizsmithCommandLineTest.moc"
