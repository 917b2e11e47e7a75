/*
 * Checks the exam's rules without a window: which sign-ins and banks are refused, how answers are
 * scored and timed, and what is recorded. Each test makes a Session, which joins a data folder of
 * its own, a clock the test moves and the ExamSession under test. A test signs in, feeds answers
 * through run() and then reads the stage, the texts and the result. The bank has to be in the
 * folder before the sign-in, and the result can be saved once the summary is reached.
 */
#include "ExamSession.h"
#include "FakeClock.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QLocale>
#include <QTest>

#include <limits>

using ExamData::QuestionRecord;
using Stage = ExamSession::Stage;
using Box = ExamSession::Refusal::Box;

// The test table keeps its values as Qt meta types, so addColumn and QFETCH need Box declared as
// one.
Q_DECLARE_METATYPE(Box)

namespace {

// The right answer of question k is answer k mod 4.
std::vector<QuestionRecord> bankOf(int count)
{
    std::vector<QuestionRecord> bank(static_cast<std::size_t>(count));
    for (int position = 0; position < count; ++position) {
        QuestionRecord &question = bank[static_cast<std::size_t>(position)];
        // The texts count from 1 and the positions from 0: position 0 holds "Question 1".
        question.questionText = "Question " + std::to_string(position + 1);
        question.answerText = {"a", "b", "c", "d"};
        question.correctAnswer = static_cast<std::uint8_t>(position % 4);
    }
    return bank;
}

// The caller passes the characters already in their quotation marks and encoded as UTF-8, as in
// “Ł”.
QString unstorableText(const char *characters)
{
    return QStringLiteral("These characters of your name cannot be stored: %1. Please type the name "
                          "without them, for example with the plain letter instead.")
        .arg(QString::fromUtf8(characters));
}

// The expected percents are written with a point, but the score line uses the system's decimal
// sign: where that is a comma, "66.6666666666667" becomes "66,6666666666667".
QString localPercent(QString text)
{
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// One session on a data folder of its own, with a clock the test moves.
struct Session {
    explicit Session(int questions)
    {
        // A negative count saves nothing, so the folder has no bank file; 0 saves a bank without
        // questions. refusesBank needs both cases.
        if (questions >= 0)
            ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bankOf(questions));
    }

    // An empty return means that the sign-in succeeded, which is why the tests write
    // QVERIFY(!exam.signIn()).
    std::optional<ExamSession::Refusal> signIn(const QString &number = QStringLiteral("123456"))
    {
        return session.signIn({number, QStringLiteral("Ann"), QStringLiteral("Lee")});
    }

    // Steps of an exam: "r 1000" answers right after a second; "w 1000 30000" answers wrong
    // after a second and goes on after half a minute more.
    void run(const QStringList &steps)
    {
        for (const QString &step : steps) {
            const QStringList parts = step.split(QLatin1Char(' '));
            clock.advance(parts.at(1).toInt());
            // Read before answering, because a right answer moves the session on to the next
            // question. The wrong choice is the next answer round the four, so a right answer of 3
            // gives 0.
            const int right = session.correctAnswer();
            session.answer(parts.at(0) == QLatin1String("r") ? right : (right + 1) % 4);
            // A third part belongs to a wrong step: after a wrong answer the session shows the
            // correct one and waits for continueExam(). The clock moves first, so the pause falls
            // on that screen.
            if (parts.size() > 2) {
                clock.advance(parts.at(2).toInt());
                session.continueExam();
            }
        }
    }

    // The session is built from the folder and the clock, so both must stay declared before it;
    // members are made in this order and destroyed in the reverse one.
    TestFolder folder;
    FakeClock clock;
    ExamSession session{folder.dataFolder(), clock};
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot named like it, which then runs once for each row.
class ExamSessionTest : public QObject {
    Q_OBJECT

private slots:
    void refusesSignIn_data();
    void refusesSignIn();
    void refusesBank_data();
    void refusesBank();
    void scoresAnExam_data();
    void scoresAnExam();
    void progressLineOnEachScreen();
    void clockRunsAcrossTheCounterWrap();
    void recordsTheResult();
    void offersAnotherTryWhenTheResultCannotBeSaved();
};

// The rows with two faults fix the order of the checks: the number comes before the names, and the
// first name before the last.
void ExamSessionTest::refusesSignIn_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Box>("box");

    const QString number = QStringLiteral("Please put in your 6 digit employee number.");
    const QString names = QStringLiteral(
        "Please put in your first and last name (both fields may be no larger than 15 characters).");
    QTest::newRow("five digits") << "12345"
                                 << "Ann"
                                 << "Lee" << number << Box::EmployeeNumber;
    QTest::newRow("empty number") << ""
                                  << "Ann"
                                  << "Lee" << number << Box::EmployeeNumber;
    QTest::newRow("a letter") << "12a456"
                              << "Ann"
                              << "Lee" << number << Box::EmployeeNumber;
    QTest::newRow("a blank") << "12 456"
                             << "Ann"
                             << "Lee" << number << Box::EmployeeNumber;
    QTest::newRow("number before names") << "1234"
                                         << ""
                                         << "" << number << Box::EmployeeNumber;
    QTest::newRow("no first name") << "123456"
                                   << ""
                                   << "Lee" << names << Box::FirstName;
    QTest::newRow("no last name") << "123456"
                                  << "Ann"
                                  << "" << names << Box::LastName;
    QTest::newRow("no names") << "123456"
                              << ""
                              << "" << names << Box::FirstName;
    QTest::newRow("unstorable last name")
        << "123456"
        << "Ann" << QString::fromUtf8("Lee→") << unstorableText("“→”") << Box::LastName;
    // Both names hold a character that cannot be stored, but the message lists just the one of the
    // first name: one box is corrected at a time.
    QTest::newRow("unstorable first name before last")
        << "123456" << QString::fromUtf8("Łukasz") << QString::fromUtf8("→") << unstorableText("“Ł”")
        << Box::FirstName;
}

// A refused sign-in changes nothing: the next one may still succeed.
void ExamSessionTest::refusesSignIn()
{
    QFETCH(QString, number);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, message);
    QFETCH(Box, box);

    Session exam(2);
    const auto refusal = exam.session.signIn({number, first, last});
    QVERIFY(refusal);
    QCOMPARE(refusal->message, message);
    QCOMPARE(refusal->box, box);
    QCOMPARE(exam.session.stage(), Stage::SignIn);
    QVERIFY(!exam.signIn());
    QCOMPARE(exam.session.stage(), Stage::Question);
}

// With -1 questions no bank is saved, and bytes that are not empty are then written as the bank
// file. A message holding %1 gets the folder's path in the test, since the folder does not exist
// yet while the table is filled.
void ExamSessionTest::refusesBank_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QString empty =
        QStringLiteral("The question bank holds no questions, so the exam cannot start. The "
                       "question bank is kept in the folder %1; it is made with Quizsmith.");
    QTest::newRow("absent") << -1 << QByteArray() << empty;
    QTest::newRow("empty") << 0 << QByteArray() << empty;
    // One question of five empty texts whose correct answer is 4.
    QTest::newRow("no valid correct answer")
        << -1 << QByteArray("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04", 13)
        << QStringLiteral("Question 1 of the question bank has no valid correct answer, so the exam cannot "
                          "start.");
}

void ExamSessionTest::refusesBank()
{
    QFETCH(int, questions);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    Session exam(questions);
    // Written before the sign-in, so that the session meets these bytes as its bank.
    if (!bytes.isEmpty())
        QVERIFY(exam.folder.write(QStringLiteral("questions.dat"), bytes));
    const auto refusal = exam.signIn();
    QVERIFY(refusal);
    QCOMPARE(refusal->message,
             message.contains(QLatin1String("%1")) ? message.arg(exam.folder.path()) : message);
    // The fault lies in the bank and not in anything typed, so no box is named for correction.
    QCOMPARE(refusal->box, Box::None);
    QCOMPARE(exam.session.stage(), Stage::SignIn);
}

// The total time is the sum of the first numbers of the steps; the second number of a wrong step
// is a pause and must not appear in it. The positions in the wrong column count from 0.
void ExamSessionTest::scoresAnExam_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("wrong");
    QTest::addColumn<int>("totalTime");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("passed");

    QTest::newRow("all right") << 3 << QStringList{"r 1000", "r 1000", "r 1000"} << QList<int>{} << 3000
                               << "100" << true;
    QTest::newRow("all wrong, pauses not counted")
        << 3 << QStringList{"w 1000 30000", "w 1000 30000", "w 1000 30000"} << QList<int>{0, 1, 2} << 3000
        << "0" << false;
    QTest::newRow("7 of 10 is not more than 70")
        << 10 << QStringList{"r 1", "w 1 5", "r 1", "r 1", "w 1 5", "r 1", "r 1", "r 1", "w 1 5", "r 1"}
        << QList<int>{1, 4, 8} << 10 << "70" << false;
    QTest::newRow("8 of 10") << 10 << QStringList{"r 1", "r 1", "r 1", "r 1",   "w 1 5",
                                                  "r 1", "r 1", "r 1", "w 1 5", "r 1"}
                             << QList<int>{4, 8} << 10 << "80" << true;
    // 9000 + 56400 = 65400 ms, without the two pauses of 1 ms. 5 of 7 is 71.4285714285714 percent,
    // shown with 15 significant digits, and passes because it is more than 70.
    QTest::newRow("5 of 7") << 7 << QStringList{"w 9000 1", "r 0", "r 0", "r 0", "r 0", "w 0 1", "r 56400"}
                            << QList<int>{0, 5} << 65400 << "71.4285714285714" << true;
    QTest::newRow("2 of 3") << 3 << QStringList{"r 10", "r 10", "w 10 10"} << QList<int>{2} << 30
                            << "66.6666666666667" << false;
}

void ExamSessionTest::scoresAnExam()
{
    QFETCH(int, questions);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, wrong);
    QFETCH(int, totalTime);
    QFETCH(QString, percent);
    QFETCH(bool, passed);

    Session exam(questions);
    QVERIFY(!exam.signIn());
    exam.run(steps);

    QCOMPARE(exam.session.stage(), Stage::Summary);
    QVERIFY(exam.session.mayEnd());
    const ExamData::TestRecord record = exam.session.result();
    // Converted to the column's type, since QCOMPARE needs the same type on both sides.
    QCOMPARE(QList<int>(record.wrongQuestions.begin(), record.wrongQuestions.end()), wrong);
    QCOMPARE(record.totalTime, totalTime);
    QCOMPARE(exam.session.scoreLine(),
             QStringLiteral("Of the %1 questions you have answered, %2% were answered correctly.")
                 .arg(questions)
                 .arg(localPercent(percent)));
    QCOMPARE(exam.session.verdictLine(), passed ? QStringLiteral("You have passed this test.")
                                                : QStringLiteral("You have not passed this test."));
    // The time stopped with the summary.
    exam.clock.advance(60000);
    QCOMPARE(exam.session.elapsed(), totalTime);
}

// The question on screen is counted neither right nor wrong, also while its correct answer is
// shown; the line stands still while the clock is paused.
void ExamSessionTest::progressLineOnEachScreen()
{
    Session exam(10);
    QVERIFY(!exam.signIn());
    exam.run({"w 1000 1000", "r 1000"});
    // The two answers took 1000 ms each; 63000 more make 65000, shown as 1:05. The pause of 1000
    // ms after the wrong answer is left out.
    exam.clock.advance(63000);
    QCOMPARE(exam.session.progressLine(), QStringLiteral("Question 3 of 10: 1 answered correctly. - 1:05"));
    QVERIFY(!exam.session.mayEnd());
    exam.session.answer((exam.session.correctAnswer() + 1) % 4);
    QCOMPARE(exam.session.stage(), Stage::CorrectAnswerShown);
    QVERIFY(!exam.session.mayEnd());
    exam.clock.advance(30000);
    QCOMPARE(exam.session.progressLine(), QStringLiteral("Question 3 of 10: 1 answered correctly. - 1:05"));
    exam.session.continueExam();
    QCOMPARE(exam.session.progressLine(), QStringLiteral("Question 4 of 10: 1 answered correctly. - 1:05"));
    // Seven right answers take the exam from question 4 through question 10: 1 + 7 = 8 right, and
    // 65000 + 535000 = 600000 ms, shown as 10:00. The line still names question 10 once the exam
    // is over.
    exam.run({"r 0", "r 0", "r 0", "r 0", "r 0", "r 0", "r 535000"});
    QCOMPARE(exam.session.progressLine(), QStringLiteral("Question 10 of 10: 8 answered correctly. - 10:00"));
}

void ExamSessionTest::clockRunsAcrossTheCounterWrap()
{
    Session exam(2);
    // The counter starts 500 ms below the largest 32-bit value, so the first 1000 ms carry it
    // across the edge. The total must still be 1000 + 8000 = 9000.
    exam.clock.now = std::numeric_limits<std::int32_t>::max() - 500;
    QVERIFY(!exam.signIn());
    exam.run({"w 1000 1000", "r 8000"});
    QCOMPARE(exam.session.result().totalTime, 9000);
}

// The record holds the number's value, the names as typed and the date of the summary.
void ExamSessionTest::recordsTheResult()
{
    Session exam(2);
    // Zeros in front are no fault and the number is kept as 123. A single blank passes as a first
    // name, and the blank after "Lee" is not trimmed.
    QVERIFY(!exam.session.signIn({QStringLiteral("000123"), QStringLiteral(" "), QStringLiteral("Lee ")}));
    exam.run({"r 1500", "w 500 100"});
    // The day changes after the last answer and before the save, so the expected 3/4/2024 shows
    // that the date was taken when the summary came.
    exam.clock.today = QStringLiteral("5/4/2024");
    QVERIFY(!exam.session.recordResult());

    const auto records = ExamData::ResultsFile::loadTestRecords(exam.folder.dataFolder());
    QVERIFY(records);
    QCOMPARE(records->count(), 1);
    ExamData::TestRecord expected;
    expected.employeeNumber = 123;
    expected.firstName = " ";
    expected.lastName = "Lee ";
    expected.finishDate = "3/4/2024";
    // 1500 + 500 ms; the 100 ms spent on the correct answer are not part of it.
    expected.totalTime = 2000;
    expected.wrongQuestions = {1};
    QVERIFY(records->at(0) == expected);
}

void ExamSessionTest::offersAnotherTryWhenTheResultCannotBeSaved()
{
    Session exam(1);
    QVERIFY(!exam.signIn());
    exam.run({"r 10"});
    // A folder under the results file's name makes the save fail without changing any access
    // rights, which would not stop every user.
    QVERIFY(QDir(exam.folder.path()).mkdir(QStringLiteral("teststaken.dat")));
    const std::optional<QString> tryAgain = exam.session.recordResult();
    QVERIFY(tryAgain);
    QVERIFY2(tryAgain->startsWith(QStringLiteral("Your result could not be saved: ")), qPrintable(*tryAgain));
    QVERIFY(tryAgain->endsWith(QStringLiteral(". Try again?")));
    QVERIFY(QDir(exam.folder.path()).rmdir(QStringLiteral("teststaken.dat")));
    // The same session saves once the obstacle is gone, so a failed try must not lose the result.
    QVERIFY(!exam.session.recordResult());
}

// Nothing here needs a widget, so a core application without a screen is enough.
QTEST_GUILESS_MAIN(ExamSessionTest)
#include "ExamSessionTest.moc"
