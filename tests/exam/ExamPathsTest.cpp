/*
 * Runs exams through two implementations of ExamFlow, one working directly on the data folder and
 * one exchanging encoded messages with a recorder in the same process, and checks both against one
 * set of expected refusals, texts and stored records. bothPaths supplies a factory for each; Exam
 * prepares the bank, results file and clock, then calls the factory. The tests sign in, answer,
 * record the result and read the results file back. Destroying the flow closes the recorder, which
 * keeps an unfinished sitting, so the flow is reset before the stored records are checked.
 */
#include "CallerLimits.h"
#include "ExamRecording.h"
#include "ExamSession.h"
#include "FakeClock.h"
#include "QuestionBankFile.h"
#include "RecorderSession.h"
#include "ResultsFile.h"
#include "SittingKeeper.h"
#include "TestFolder.h"

#include <QDir>
#include <QLocale>
#include <QTest>

#include <functional>
#include <limits>
#include <memory>
#include <unistd.h>

using Box = ExamFlow::Refusal::Box;
using Stage = ExamFlow::Stage;
namespace Protocol = ExamRecorder::Protocol;

// Lets a Box travel through a QVariant, which addColumn and QFETCH need for the "box" column.
Q_DECLARE_METATYPE(Box)

namespace {

// The right answer of question k is answer k mod 4.
ExamData::QuestionBank bankOf(int count)
{
    // The count must not be negative, because the cast would turn it into a huge size; 0 gives an
    // empty bank.
    std::vector<ExamData::QuestionRecord> bank(static_cast<std::size_t>(count));
    for (int position = 0; position < count; ++position) {
        ExamData::QuestionRecord &question = bank[static_cast<std::size_t>(position)];
        question.questionText = "Question " + std::to_string(position + 1);
        question.answerText = {"a", "b", "c", "d"};
        // Exam::run works out the right answer from the position alone by this same rule, so the
        // two must change together: position 5 has the right answer 1.
        question.correctAnswer = static_cast<std::uint8_t>(position % 4);
    }
    return ExamData::QuestionBank(bank);
}

// A caller's log that no test reads: the sittings kept here are stored.
class NoLog : public ExamRecorder::RecordLog {
public:
    void write(const std::string &) override {}
};

// The exam recorder's side in the process: every request and reply goes through the protocol's
// bytes, and the sitting is timed by the same clock as the window's, so that both paths give the
// same times. Closing it is the caller gone: the sitting is kept.
class LocalRecorder : public RecorderLink {
public:
    // The gate is borrowed, may be null, and has to outlive the recorder.
    LocalRecorder(ExamData::DataFolderPath folder, const ExamClock &clock, ExamEngine::SittingGate *gate)
        : m_clock(clock)
        , m_exam(std::move(folder), m_clock, gate)
    {
    }
    // A virtual call in a destructor runs this class's own close(), and m_exam still exists at
    // that point, so an open sitting is kept even when nobody closed the link.
    ~LocalRecorder() override { close(); }

    std::optional<QString> start() override { return std::nullopt; }
    std::optional<Protocol::Message> ask(const Protocol::Message &request) override
    {
        // Request and reply are both encoded and decoded again, so a field that the protocol lost
        // or changed would show up as a difference from the in-process path.
        const std::optional<Protocol::Message> taken = Protocol::decode(withoutLineEnd(request));
        return Protocol::decode(withoutLineEnd(m_exam.reply(*taken)));
    }
    QString endedText() override { return QStringLiteral("The recorder ended."); }
    void close() override
    {
        NoLog log;
        ExamRecorder::keepSitting(m_exam.sitting(), ExamRecorder::AfterCallerGone, log);
    }

private:
    static std::string withoutLineEnd(const Protocol::Message &message)
    {
        // encode ends the message with one line-end character that is not part of what decode is
        // given here; pop_back removes just that one.
        std::string line = Protocol::encode(message);
        line.pop_back();
        return line;
    }

    // Declared before m_exam, which is constructed with it and must be destroyed first.
    const TickClock m_clock;
    ExamRecorder::ExamRecording m_exam;
};

// One way to run an exam on a data folder, with the window's clock.
using Path =
    std::function<std::unique_ptr<ExamFlow>(const ExamData::DataFolderPath &folder, const ExamClock &clock)>;

// The gate reaches only the recorder's path; the in-process exam runs without one. The recorder's
// path has to stay last, because limitsOfTheRecorderInTheWindow picks it with back().
std::vector<std::pair<const char *, Path>> bothPaths(ExamEngine::SittingGate *gate = nullptr)
{
    return {
        {"in the process",
         [](const ExamData::DataFolderPath &folder, const ExamClock &clock) {
             return std::make_unique<ExamSession>(folder, clock);
         }},
        {"through the recorder's protocol",
         [gate](const ExamData::DataFolderPath &folder, const ExamClock &clock) {
             return std::make_unique<RecorderSession>(std::make_unique<LocalRecorder>(folder, clock, gate),
                                                      clock);
         }},
    };
}

// A results file of `records` records of zeros (employee 0, empty texts, no time, nothing wrong).
QByteArray resultsOf(int records)
{
    // Two bytes of record count, low byte first, then 13 bytes for each record. For 32767 records
    // the count bytes are FF 7F and the file is 2 + 13 * 32767 = 425973 bytes long.
    QByteArray bytes(2 + 13 * records, '\0');
    bytes[0] = static_cast<char>(records & 0xFF);
    bytes[1] = static_cast<char>(records >> 8);
    return bytes;
}

// One exam on a data folder of its own: the bank, the results file as the case has it, the clock.
struct Exam {
    // The files and the clock are set up before the factory runs, so whatever the flow reads while
    // it is constructed is already in place.
    Exam(const Path &path, int questions, const QString &results, int startTick)
    {
        // A count of -1 leaves the folder without a bank file, while 0 saves a bank that holds no
        // questions.
        if (questions >= 0)
            ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bankOf(questions));
        // Any other text, such as "none", leaves the folder without a results file.
        if (results == QLatin1String("full"))
            folder.write(QStringLiteral("teststaken.dat"), resultsOf(ExamData::MaxTestRecordCount));
        else if (results == QLatin1String("folder"))
            QDir(folder.path()).mkdir(QStringLiteral("teststaken.dat"));
        clock.now = startTick;
        flow = path(folder.dataFolder(), clock);
    }

    // Steps of an exam: "r 1000" answers right after a second; "w 1000 30000" answers wrong after
    // a second and goes on after half a minute more.
    void run(const QStringList &steps)
    {
        // The first wait passes before the answer and counts as answering time. The optional
        // second wait lies between the answer and continueExam and does not count.
        for (const QString &step : steps) {
            const QStringList parts = step.split(QLatin1Char(' '));
            clock.advance(parts.at(1).toInt());
            // Read before answering, since a right answer moves the exam to the next question. The
            // wrong choice is the next one round: if 3 is right, 0 is given.
            const int right = flow->currentQuestion() % 4;
            flow->answer(parts.at(0) == QLatin1String("r") ? right : (right + 1) % 4);
            // Only steps with a wrong answer carry a third part, as the exam then waits for
            // continueExam; after a right answer it goes on by itself.
            if (parts.size() > 2) {
                clock.advance(parts.at(2).toInt());
                flow->continueExam();
            }
        }
    }

    // No list and an empty list both come back as an empty vector, so a case that must store
    // nothing need not tell them apart.
    std::vector<ExamData::TestRecord> stored() const
    {
        const auto list = ExamData::ResultsFile::loadTestRecords(folder.dataFolder());
        return list ? list->records() : std::vector<ExamData::TestRecord>();
    }

    // The order matters: members are destroyed in reverse, so the flow goes first, while the clock
    // it was given and the folder its recorder may still write to exist.
    TestFolder folder;
    FakeClock clock;
    std::unique_ptr<ExamFlow> flow;
};

// The score line uses the system's decimal sign, so with a decimal comma "71.4" is expected as
// "71,4".
QString localPercent(QString text)
{
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

} // namespace

// Qt Test runs the private slots as tests, except that the _data slot supplies the rows for
// sameExamEitherWay. Each test builds its own folders, so none depends on another having run.
class ExamPathsTest : public QObject {
    Q_OBJECT

private slots:
    void sameExamEitherWay_data();
    void sameExamEitherWay();
    void retryAtTheSummary();
    void limitsOfTheRecorderInTheWindow();
};

void ExamPathsTest::sameExamEitherWay_data()
{
    // The values of a row are streamed in the order of these columns, and QFETCH finds them by
    // these names, so a change here has to be made in the rows and in the test too.
    QTest::addColumn<int>("questions");   // -1: no bank
    QTest::addColumn<QString>("results"); // none, full, folder (no file can be made there)
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("startTick");
    QTest::addColumn<QStringList>("steps");
    // A refusal, where %1 is the data folder; or, for an exam, its record and summary.
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<Box>("box");
    QTest::addColumn<QList<int>>("wrong");
    QTest::addColumn<int>("totalTime");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("progress");

    const QString number = QStringLiteral("Please put in your 6 digit employee number.");
    const QString names = QStringLiteral(
        "Please put in your first and last name (both fields may be no larger than 15 characters).");
    // The placeholder takes a printable character in curly quotes, but a control character as its
    // code point, such as U+000A, since it could not be seen in the message.
    const QString unkept =
        QStringLiteral("These characters of your name cannot be stored: %1. Please type the "
                       "name without them, for example with the plain letter instead.");
    const QString none;
    const QStringList noSteps;
    // Fills the columns that only an exam needs with empty values; the test goes on to the next
    // path before it would use them.
    const auto refused = [&](const char *name, int questions, const QString &results,
                             const QString &numberText, const QString &first, const QString &last,
                             const QString &message, Box box) {
        QTest::newRow(name) << questions << results << numberText << first << last << 0 << noSteps << message
                            << box << QList<int>{} << 0 << none << none;
    };
    refused("five digits", 2, "none", "12345", "Ann", "Lee", number, Box::EmployeeNumber);
    refused("a letter in the number", 2, "none", "12a456", "Ann", "Lee", number, Box::EmployeeNumber);
    // Several inputs are wrong here, which fixes the order of the checks: the number is reported
    // before the empty names.
    refused("the number before the names", 2, "none", "1234", "", "", number, Box::EmployeeNumber);
    refused("no first name", 2, "none", "123456", "", "Lee", names, Box::FirstName);
    refused("no last name", 2, "none", "123456", "Ann", "", names, Box::LastName);
    refused("a name beyond the code page", 2, "none", "123456", "Ann", QString::fromUtf8("Lee\u2192"),
            unkept.arg(QString::fromUtf8("\u201C\u2192\u201D")), Box::LastName);
    // Both names hold a character that cannot be stored, and only the first name's is reported,
    // with its box.
    refused("the first name's characters first", 2, "none", "123456", QString::fromUtf8("\u0141ukasz"),
            QStringLiteral("\u2192"), unkept.arg(QString::fromUtf8("\u201C\u0141\u201D")), Box::FirstName);
    refused("a line end in a name", 2, "none", "123456", "Ann\nLee", "Lee", unkept.arg("U+000A"),
            Box::FirstName);
    refused("a tab in a name", 2, "none", "123456", "Ann", "\tLee", unkept.arg("U+0009"), Box::LastName);
    refused("an escape in a name", 2, "none", "123456", "Ann", "\x1b[31mLee", unkept.arg("U+001B"),
            Box::LastName);
    refused("a delete in a name", 2, "none", "123456", "Ann\x7f", "Lee", unkept.arg("U+007F"),
            Box::FirstName);
    refused("a C1 control in a name", 2, "none", "123456", "Ann", QStringLiteral("L\u009b"),
            unkept.arg("U+009B"), Box::LastName);
    // A missing bank and an empty one are refused in the same words. No box is named, because
    // nothing typed could correct it.
    refused(
        "no bank", -1, "none", "123456", "Ann", "Lee",
        "The question bank holds no questions, so the exam cannot start. The question bank is kept in the "
        "folder %1; it is made with Quizsmith.",
        Box::None);
    refused(
        "an empty bank", 0, "none", "123456", "Ann", "Lee",
        "The question bank holds no questions, so the exam cannot start. The question bank is kept in the "
        "folder %1; it is made with Quizsmith.",
        Box::None);
    refused(
        "no room for the result", 2, "full", "123456", "Ann", "Lee",
        "The exam cannot start, because there is no room for your result: %1/teststaken.dat is full: it "
        "already holds 32767 results, the most it can hold. The administrator can make room by deleting old "
        "results in Resultor.",
        Box::None);

    // The empty refusal marks a row whose exam is run to its end, so it needs one step for each
    // question.
    QTest::newRow("all right") << 3 << "none"
                               << "123456"
                               << "Ann"
                               << "Lee" << 0 << QStringList{"r 1000", "r 1000", "r 1000"} << none << Box::None
                               << QList<int>{} << 3000 << "100"
                               << "Question 3 of 3: 3 answered correctly. - 0:03";
    // Three answers of 1000 ms give 3000; with the pauses of 30000 ms counted it would be 93000.
    // The number's leading zeros are accepted at sign-in, and the record holds 123.
    QTest::newRow("all wrong, pauses not counted")
        << 3 << "none"
        << "000123"
        << "Ann"
        << "Lee" << 0 << QStringList{"w 1000 30000", "w 1000 30000", "w 1000 30000"} << none << Box::None
        << QList<int>{0, 1, 2} << 3000 << "0"
        << "Question 3 of 3: 0 answered correctly. - 0:03";
    // Wrong answers at positions 1, 4 and 8 leave 7 of 10, exactly 70 percent. Ten answers of 1 ms
    // make 10 ms, shown as 0:00.
    QTest::newRow("7 of 10 is not more than 70")
        << 10 << "none"
        << "654321"
        << "Ann"
        << "Lee" << 0
        << QStringList{"r 1", "w 1 5", "r 1", "r 1", "w 1 5", "r 1", "r 1", "r 1", "w 1 5", "r 1"} << none
        << Box::None << QList<int>{1, 4, 8} << 10 << "70"
        << "Question 10 of 10: 7 answered correctly. - 0:00";
    // The clock starts 500 ticks below the largest 32-bit value, so the first answer's 9000 ms
    // carry it 8500 past that. The times still add up to 9000 + 56400 = 65400 ms, shown as 1:05.
    QTest::newRow("5 of 7, across the tick counter's wrap")
        << 7 << "none"
        << "000001" << QString::fromUtf8("Zo\u00eb") << "O'Brien"
        << std::numeric_limits<std::int32_t>::max() - 500
        << QStringList{"w 9000 1", "r 0", "r 0", "r 0", "r 0", "w 0 1", "r 56400"} << none << Box::None
        << QList<int>{0, 5} << 65400 << "71.4285714285714"
        << "Question 7 of 7: 5 answered correctly. - 1:05";
    // A single blank passes as a first name, and the blank after "Lee" is stored too: names are
    // not trimmed. Half a second shows as 0:00, not rounded up.
    QTest::newRow("names of blanks, as typed")
        << 1 << "none"
        << "999999"
        << " "
        << "Lee " << 0 << QStringList{"w 500 100"} << none << Box::None << QList<int>{0} << 500 << "0"
        << "Question 1 of 1: 0 answered correctly. - 0:00";
}

// The window sees the same exam whoever runs it: the same refusals with the same box to correct, the
// same progress, score and verdict, and the same record stored, with its time and date.
void ExamPathsTest::sameExamEitherWay()
{
    QFETCH(int, questions);
    QFETCH(QString, results);
    QFETCH(QString, number);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, startTick);
    QFETCH(QStringList, steps);
    QFETCH(QString, refusal);
    QFETCH(Box, box);
    QFETCH(QList<int>, wrong);
    QFETCH(int, totalTime);
    QFETCH(QString, percent);
    QFETCH(QString, progress);

    // Each path gets a fresh Exam, so the second never sees the record the first one stored.
    for (const auto &[name, path] : bothPaths()) {
        const QByteArray way = name;
        Exam exam(path, questions, results, startTick);
        const std::optional<ExamFlow::Refusal> refused = exam.flow->signIn({number, first, last});
        if (!refusal.isEmpty()) {
            QVERIFY2(refused, way);
            // QString::arg warns when the text has no place marker, so the folder is filled in
            // only where the message names it.
            QCOMPARE(refused->message,
                     refusal.contains(QLatin1String("%1")) ? refusal.arg(exam.folder.path()) : refusal);
            QCOMPARE(refused->box, box);
            QCOMPARE(exam.flow->stage(), Stage::SignIn);
            // Closes the recorder first, so that a record wrongly kept for a refused sign-in would
            // be counted. A full file must still hold its 32767 records.
            exam.flow.reset();
            QVERIFY2(exam.stored().size() == (results == QLatin1String("full") ? 32767u : 0u), way);
            continue;
        }
        // QVERIFY2 may evaluate its message even when the check holds, so the message must not
        // read an empty refusal.
        QVERIFY2(!refused, qPrintable(way + ": " + (refused ? refused->message : QString())));
        exam.run(steps);
        QCOMPARE(exam.flow->stage(), Stage::Summary);
        QCOMPARE(exam.flow->progressLine(), progress);
        QCOMPARE(exam.flow->scoreLine(),
                 QStringLiteral("Of the %1 questions you have answered, %2% were answered correctly.")
                     .arg(questions)
                     .arg(localPercent(percent)));
        // The day changes before the result is recorded, yet the expected record below has
        // 3/4/2024: the date must come from earlier in the sitting, not from the moment of saving.
        exam.clock.today = QStringLiteral("5/4/2024");
        // An empty return means the result was saved; otherwise it holds the question whether to
        // try again.
        QVERIFY2(!exam.flow->recordResult(), way);
        exam.flow.reset();

        // toInt drops leading zeros, so "000001" is compared as 1. Comparing with a list of
        // exactly one record also shows that closing the recorder did not store the result a
        // second time.
        const ExamData::TestRecord expected{number.toInt(),     first.toStdString(),
                                            last.toStdString(), "3/4/2024",
                                            totalTime,          {wrong.begin(), wrong.end()}};
        QVERIFY2(exam.stored() == std::vector<ExamData::TestRecord>{expected}, way);
    }
}

// A result that cannot be saved at the summary is asked about in the same words either way, and
// saved once at the next try.
void ExamPathsTest::retryAtTheSummary()
{
    for (const auto &[name, path] : bothPaths()) {
        Exam exam(path, 1, QStringLiteral("none"), 0);
        QVERIFY(!exam.flow->signIn({QStringLiteral("123456"), QStringLiteral("Ann"), QStringLiteral("Lee")}));
        // Put in the way only after the sign-in, so that the failure comes when the result is
        // saved and not as a refusal to start.
        QVERIFY(QDir(exam.folder.path()).mkdir(QStringLiteral("teststaken.dat")));
        exam.run({"r 10"});
        const std::optional<QString> question = exam.flow->recordResult();
        QVERIFY2(question, name);
        QCOMPARE(*question,
                 QStringLiteral("Your result could not be saved: %1/teststaken.dat is a folder, not a "
                                "data file; the exam suite reads and writes only regular files. Try "
                                "again?")
                     .arg(exam.folder.path()));
        // With the obstacle gone, the same flow still has the result and saves it without the exam
        // being taken again.
        QVERIFY(QDir(exam.folder.path()).rmdir(QStringLiteral("teststaken.dat")));
        QVERIFY(!exam.flow->recordResult());
        exam.flow.reset();
        QCOMPARE(exam.stored().size(), std::size_t(1));
    }
}

// The recorder's limits reach the window as sign-in refusals: a second sitting of one caller while
// the first is open, and one beyond the day's number. A sitting the window gives up is kept.
void ExamPathsTest::limitsOfTheRecorderInTheWindow()
{
    // Holds the state of the limits, apart from the data folders that the exams below create for
    // themselves.
    TestFolder state;
    std::string problem;
    const ExamData::Handle folder = ExamRecorder::openStateFolder(state.nativePath(), ::geteuid(), problem);
    QVERIFY2(folder, problem.c_str());
    // A fixed day keeps the count of sittings from starting anew if the test runs across midnight.
    const auto today = [] { return std::string("2024-03-04"); };
    // Two limits for the same caller, 1001, with at most 2 sittings a day. They have only the
    // state folder in common, so one can learn of the other's sitting only through it. The folder
    // handle is declared earlier and so outlives both.
    ExamRecorder::CallerLimits first(folder.get(), 1001, 2, today);
    ExamRecorder::CallerLimits second(folder.get(), 1001, 2, today);
    const Path path = bothPaths(&first).back().second;
    const Path againPath = bothPaths(&second).back().second;
    const ExamFlow::SignInInput ann{QStringLiteral("123456"), QStringLiteral("Ann"), QStringLiteral("Lee")};

    // Signs in and then stays unanswered, which keeps the first sitting open during the next
    // attempt.
    Exam open(path, 2, QStringLiteral("none"), 0);
    QVERIFY(!open.flow->signIn(ann));
    Exam meanwhile(againPath, 2, QStringLiteral("none"), 0);
    const std::optional<ExamFlow::Refusal> refused = meanwhile.flow->signIn(ann);
    QVERIFY(refused);
    QCOMPARE(refused->message, QString::fromStdString(ExamEngine::Refusals::anotherSittingOpen().message));
    QCOMPARE(refused->box, Box::None);
    // The window goes away in the middle of the exam: the sitting is stored although no question
    // was answered, and the caller is free to begin another.
    open.flow.reset();
    QCOMPARE(open.stored().size(), std::size_t(1));

    // The refused flow can sign in again. The refused attempt did not use up a sitting: this is
    // the second of the 2 allowed, and it would be turned away if the refusal had counted.
    QVERIFY(!meanwhile.flow->signIn(ann));
    meanwhile.run({"r 1", "r 1"});
    QVERIFY(!meanwhile.flow->recordResult());
    // The second sitting has been recorded by now, so the refusal comes from the day's limit and
    // not from a sitting still open.
    Exam third(path, 2, QStringLiteral("none"), 0);
    const std::optional<ExamFlow::Refusal> tooMany = third.flow->signIn(ann);
    QVERIFY(tooMany);
    QCOMPARE(tooMany->message,
             QString::fromStdString(ExamEngine::Refusals::sittingsPerDayReached(2).message));
}

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(ExamPathsTest)
#include "ExamPathsTest.moc"
