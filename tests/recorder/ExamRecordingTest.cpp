/*
 * Plays the requesting side of the recorder's protocol against an exam of three questions, on a
 * clock that the tests move by hand. A sign-in brings the first question; a right answer brings
 * the next one, while a wrong answer must be followed by Continue. After the last question comes
 * the summary, and a separate Record request stores the result. The later tests leave the exam
 * aside and try the date patterns, the encoding of messages as lines and the buffer that cuts
 * incoming bytes into lines.
 */
#include "ExamRecording.h"
#include "RecorderProtocol.h"
#include "RecordingFixture.h"
#include "ShortDate.h"
#include "TestFolder.h"

#include <QDir>
#include <QTest>

using ExamRecorder::ExamRecording;
namespace Protocol = ExamRecorder::Protocol;
using Message = Protocol::Message;

// Needed so that a message can be a column of test data. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Message)

namespace {

// A day of the calendar, as the date patterns are tried on it.
std::tm dayOf(int year, int month, int dayOfMonth)
{
    // std::tm counts years from 1900 and months from 0: 4 March 2024 becomes 124, 2 and 4. The
    // other fields, such as the weekday, stay 0 and are not worked out.
    std::tm day{};
    day.tm_year = year - 1900;
    day.tm_mon = month - 1;
    day.tm_mday = dayOfMonth;
    return day;
}

// Three questions; their correct answers are 2, 4 and 1 (positions 1, 3 and 0).
constexpr std::uint8_t CorrectAnswers[] = {1, 3, 0};

// The texts are built from the position, such as "Question 2" and "Answer 2.4", so that question()
// can build the expected reply without looking at the bank.
ExamData::QuestionBank threeQuestions()
{
    std::vector<ExamData::QuestionRecord> questions;
    for (std::size_t position = 0; position < std::size(CorrectAnswers); ++position) {
        ExamData::QuestionRecord question;
        question.questionText = "Question " + std::to_string(position + 1);
        for (std::size_t answer = 0; answer < ExamData::AnswerCount; ++answer)
            question.answerText[answer] =
                "Answer " + std::to_string(position + 1) + "." + std::to_string(answer + 1);
        question.correctAnswer = CorrectAnswers[position];
        questions.push_back(question);
    }
    return ExamData::QuestionBank(questions);
}

// The position after the correct one, wrapping round at four: 1 gives "2", 3 gives "0" and 0 gives
// "1". It is therefore in range and never correct.
std::string wrongAnswer(int position)
{
    return std::to_string((CorrectAnswers[position] + 1) % 4);
}

std::string rightAnswer(int position)
{
    return std::to_string(CorrectAnswers[position]);
}

// The sign-in that the recorder takes. The number needs its leading zeros to reach six digits, but
// it is stored as 123.
Message begin()
{
    return {Protocol::Begin, "000123", "Ann", "Lee"};
}

Message signIn(const std::string &number, const std::string &first, const std::string &last)
{
    return {Protocol::Begin, number, first, last};
}

// The position counts from 0. The choice is text, so a test can also send one that is out of range
// or no number.
Message answer(int position, const std::string &choice)
{
    return {Protocol::Answer, std::to_string(position), choice};
}

Message continueAt(int position)
{
    return {Protocol::Continue, std::to_string(position)};
}

// The reply that shows a question: its position from 0, the number of questions, the text and the
// four answers. The correct answer is not among the fields, so a recorder that gave it away would
// fail the comparison.
Message question(int position)
{
    const std::string number = std::to_string(position + 1);
    return {Protocol::Question,        std::to_string(position),  "3",
            "Question " + number,      "Answer " + number + ".1", "Answer " + number + ".2",
            "Answer " + number + ".3", "Answer " + number + ".4"};
}

// Messages are compared as one encoded line, which a failed comparison can print. Trimming takes
// off the line end.
QByteArray text(const Message &message)
{
    return QByteArray::fromStdString(Protocol::encode(message)).trimmed();
}

} // namespace

class ExamRecordingTest : public QObject {
    Q_OBJECT

private slots:
    void wholeExam();
    void refusals_data();
    void refusals();
    void signInRefusals_data();
    void signInRefusals();
    void examNotStarted_data();
    void examNotStarted();
    void retryStoresTheSameResult();
    void endedEarly_data();
    void endedEarly();
    void datePatterns_data();
    void datePatterns();
    void messagesRoundTrip();
    void unreadableLines_data();
    void unreadableLines();
    void linesAreBounded();
};

// Questions come without their correct answers; a wrong answer tells the correct one and the time
// so far; the time from a wrong answer to Continue is not counted; the result is the recorder's.
void ExamRecordingTest::wholeExam()
{
    // The time counted is 4000 + 2000 + 3000 = 9000 ms. The 30 and 60 seconds before Continue and
    // the 5 seconds at the summary do not count.
    Recording r(threeQuestions());
    QCOMPARE(text(r.ask(begin())), text(question(0)));
    r.clock.now += 4000;
    // The "1" is the position of the correct answer, not that of the answer given.
    QCOMPARE(text(r.ask(answer(0, wrongAnswer(0)))), text({Protocol::Wrong, "1", "4000"}));
    r.clock.now += 30'000;
    QCOMPARE(text(r.ask(continueAt(0))), text(question(1)));
    r.clock.now += 2000;
    // After a right answer the next question comes at once, without a Continue in between.
    QCOMPARE(text(r.ask(answer(1, rightAnswer(1)))), text(question(2)));
    r.clock.now += 3000;
    QCOMPARE(text(r.ask(answer(2, wrongAnswer(2)))), text({Protocol::Wrong, "0", "9000"}));
    r.clock.now += 60'000;
    QCOMPARE(text(r.ask(continueAt(2))), text({Protocol::Summary, "9000"}));
    // Reaching the summary stores nothing; that takes the Record request below.
    QVERIFY(r.stored().empty());
    r.clock.now += 5000;
    QCOMPARE(text(r.ask({Protocol::Record})), text({Protocol::Recorded, "4/3/2024"}));

    // The wrong questions are kept by position from 0, in the order of the exam: the first and the
    // third.
    const ExamData::TestRecord expected{123, "Ann", "Lee", "4/3/2024", 9000, {0, 2}};
    QCOMPARE(r.stored(), std::vector<ExamData::TestRecord>{expected});
}

void ExamRecordingTest::refusals_data()
{
    QTest::addColumn<Message>("before"); // requests that the recorder takes
    QTest::addColumn<Message>("request");
    QTest::addColumn<Message>("nextTaken"); // what it takes afterwards all the same

    // Flattened: the requests before are separated by empty fields.
    const auto steps = [](std::initializer_list<Message> messages) {
        // One column has to hold several requests, so they are laid end to end with an empty field
        // after each. Signing in and answering gives Begin, 000123, Ann, Lee, "", Answer, 0, 2,
        // "". A request with an empty field cannot be passed this way.
        Message flat;
        for (const Message &message : messages) {
            flat.insert(flat.end(), message.begin(), message.end());
            flat.emplace_back();
        }
        return flat;
    };
    const Message none;
    const Message begun = steps({begin()});
    // A wrong answer has been given and the correct one shown; in this state the exam waits for
    // Continue on the same question.
    const Message shownCorrect = steps({begin(), answer(0, wrongAnswer(0))});

    QTest::newRow("an answer before signing in") << none << answer(0, "1") << begin();
    QTest::newRow("a later question first") << begun << answer(1, rightAnswer(1)) << answer(0, "1");
    // The first question was answered correctly, so the exam stands at position 1 and position 0
    // is closed.
    QTest::newRow("the same question twice")
        << steps({begin(), answer(0, rightAnswer(0))}) << answer(0, "0") << answer(1, "3");
    QTest::newRow("again after a wrong answer") << shownCorrect << answer(0, rightAnswer(0)) << continueAt(0);
    // Choices run from 0 to 3, so 4 is the first one out of range.
    QTest::newRow("an answer out of range") << begun << answer(0, "4") << answer(0, "1");
    QTest::newRow("an answer that is no number") << begun << answer(0, "-1") << answer(0, "1");
    QTest::newRow("a question that is no number") << begun << answer(-1, "1") << answer(0, "1");
    // The first three fields would be a fitting answer; the extra field alone makes the recorder
    // refuse it.
    QTest::newRow("a field too many") << begun << Message{Protocol::Answer, "0", "1", "x"} << answer(0, "1");
    QTest::newRow("continue without a wrong answer") << begun << continueAt(0) << answer(0, "1");
    // Continue has to name the question whose correct answer is shown, here 0.
    QTest::newRow("continue another question") << shownCorrect << continueAt(1) << continueAt(0);
    // Two of the three questions are answered, both correctly, so the last one is still open.
    QTest::newRow("a record before every answer")
        << steps({begin(), answer(0, "1"), answer(1, "3")}) << Message{Protocol::Record} << answer(2, "0");
    QTest::newRow("signing in twice") << begun << begin() << answer(0, "1");
    QTest::newRow("an unknown request") << none << Message{"score", "100"} << begin();
    QTest::newRow("an empty request") << none << Message{} << begin();
    // The caller cannot choose how the date is written: a fifth field is refused even though the
    // rest of the sign-in is in order.
    QTest::newRow("a date pattern from the caller")
        << none << Message{Protocol::Begin, "123456", "Ann", "Lee", "-.-.-ddMMyyyy"} << begin();
    QTest::newRow("a begin without a last name")
        << none << Message{Protocol::Begin, "123456", "Ann"} << begin();
}

// A request that does not fit the exam is refused and changes nothing: the exam goes on as if
// it had not come, and nothing is recorded.
void ExamRecordingTest::refusals()
{
    QFETCH(Message, before);
    QFETCH(Message, request);
    QFETCH(Message, nextTaken);

    Recording r(threeQuestions());
    Message step;
    for (const std::string &field : before) {
        // Collects fields until an empty one ends the request, then sends it. With no requests
        // before, the loop does nothing.
        if (!field.empty()) {
            step.push_back(field);
            continue;
        }
        // A request of the preparation that is refused fails the test here, so that the refusal
        // checked below is that of `request`.
        QVERIFY2(r.ask(step).front() != Protocol::Refused, text(step).constData());
        step.clear();
    }
    const Message reply = r.ask(request);
    // A refusal has two fields, the word for it and one more.
    QCOMPARE(reply.size(), std::size_t(2));
    QCOMPARE(QByteArray::fromStdString(reply.front()), QByteArray(Protocol::Refused));
    // If the refused request had moved the exam on, the request that fitted before would no longer
    // be taken.
    const Message next = r.ask(nextTaken);
    QVERIFY2(next.front() != Protocol::Refused, text(next).constData());
    QVERIFY(r.stored().empty());
}

void ExamRecordingTest::signInRefusals_data()
{
    QTest::addColumn<Message>("request");
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("message"); // its start

    const QString number = QStringLiteral("Please put in your 6 digit employee number.");
    const QString names = QStringLiteral("Please put in your first and last name");
    const QString unkept = QStringLiteral("These characters of your name cannot be stored: ");
    // Five and seven digits are both refused: the number needs exactly six.
    QTest::newRow("a five-digit number") << signIn("12345", "Ann", "Lee") << QByteArray("number") << number;
    QTest::newRow("a seven-digit number")
        << signIn("1234567", "Ann", "Lee") << QByteArray("number") << number;
    QTest::newRow("a number with a letter")
        << signIn("12a456", "Ann", "Lee") << QByteArray("number") << number;
    QTest::newRow("an empty name") << signIn("123456", "", "Lee") << QByteArray("first-name") << names;
    // A name of sixteen letters is already too long.
    QTest::newRow("a name too long") << signIn("123456", "Ann", std::string(16, 'L'))
                                     << QByteArray("last-name") << names;
    // The letter is U+0113, which Windows-1252 lacks. It can be printed, so the message quotes it;
    // the control characters in the rows below are named by their code instead.
    QTest::newRow("a name the file cannot hold")
        << signIn("123456", "Ann", "L\xc4\x93") << QByteArray("last-name")
        << unkept + QString::fromUtf8("\u201C\u0113\u201D");
    QTest::newRow("a line end") << signIn("123456", "Ann\nX", "Lee") << QByteArray("first-name")
                                << unkept + "U+000A";
    QTest::newRow("a tab") << signIn("123456", "Ann", "\tLee") << QByteArray("last-name")
                           << unkept + "U+0009";
    QTest::newRow("an escape") << signIn("123456", "Ann", "\x1b[2JLee") << QByteArray("last-name")
                               << unkept + "U+001B";
    QTest::newRow("a delete") << signIn("123456", "Ann\x7f", "Lee") << QByteArray("first-name")
                              << unkept + "U+007F";
    // The two bytes are the UTF-8 form of U+009B: the control characters above ASCII are refused
    // as well.
    QTest::newRow("a C1 control") << signIn("123456", "Ann", "L\xc2\x9b") << QByteArray("last-name")
                                  << unkept + "U+009B";
    // The literal is in two parts because "\xe9" would otherwise take the "e" after it as another
    // hexadecimal digit. The byte E9 opens a longer sequence in UTF-8 and no fitting byte follows,
    // so the message shows U+FFFD in its place.
    QTest::newRow("a byte that is no UTF-8")
        << signIn("123456", "Ann",
                  "L\xe9"
                  "e")
        << QByteArray("last-name") << unkept + QString::fromUtf8("\u201C\uFFFD\u201D");
}

// The recorder refuses what the window refuses, worded as the window words it, with the box to
// correct; nothing changes, and a sign-in that fits is taken afterwards.
void ExamRecordingTest::signInRefusals()
{
    QFETCH(Message, request);
    QFETCH(QByteArray, box);
    QFETCH(QString, message);

    Recording r(threeQuestions());
    const Message reply = r.ask(request);
    // Three fields: the kind of reply, the box to correct and the message for the user.
    QCOMPARE(reply.size(), std::size_t(3));
    QCOMPARE(QByteArray::fromStdString(reply[0]), QByteArray(Protocol::NotBegun));
    QCOMPARE(QByteArray::fromStdString(reply[1]), box);
    QVERIFY2(QString::fromStdString(reply[2]).startsWith(message), reply[2].c_str());
    // The first question comes only if the refused sign-in has not begun the exam, since signing
    // in twice is refused.
    QCOMPARE(text(r.ask(begin())), text(question(0)));
    QVERIFY(r.stored().empty());
}

void ExamRecordingTest::examNotStarted_data()
{
    QTest::addColumn<QByteArray>("bank"); // the file's bytes; null: no file
    QTest::addColumn<QString>("message"); // its start; a %1 is the data folder

    // One question "Q" with the answers a to d, and 4 as its correct answer.
    const QByteArray noCorrectAnswer = QByteArray::fromHex("010001005101006101006201006301006404");
    const QString empty =
        QStringLiteral("The question bank holds no questions, so the exam cannot start. The "
                       "question bank is kept in the folder %1; it is made with Quizsmith.");
    // A null byte array stands for a missing file. The message is the same as for a bank with no
    // questions.
    QTest::newRow("no bank") << QByteArray() << empty;
    QTest::newRow("an empty bank") << QByteArray::fromHex("0000") << empty;
    QTest::newRow("no correct answer")
        << noCorrectAnswer
        << "Question 1 of the question bank has no valid correct answer, so the exam cannot start.";
    QTest::newRow("a damaged bank") << QByteArray::fromHex(
        "0500") << "The question bank could not be read, so the exam cannot start: %1/questions.dat";
}

// The exam does not start on a bank it cannot run, and says why in the terms of the window.
void ExamRecordingTest::examNotStarted()
{
    QFETCH(QByteArray, bank);
    QFETCH(QString, message);

    TestFolder folder;
    // isNull() and not isEmpty(), because an empty array would mean a file without content and not
    // a missing file.
    if (!bank.isNull())
        QVERIFY(folder.write(QStringLiteral("questions.dat"), bank));
    FakeSittingClock clock;
    // Built directly and not through Recording, which takes a finished bank; here the bank's file
    // may be damaged or absent.
    ExamRecording exam(folder.dataFolder(), clock);
    const Message got = exam.reply(begin());
    QCOMPARE(got.size(), std::size_t(3));
    QCOMPARE(QByteArray::fromStdString(got[0]), QByteArray(Protocol::NotBegun));
    // "none", because no box of the sign-in can put this right.
    QCOMPARE(QByteArray::fromStdString(got[1]), QByteArray("none"));
    QVERIFY2(QString::fromStdString(got[2]).startsWith(message.arg(folder.path())), got[2].c_str());
    // The exam has not begun, so an answer is refused. Only the word of the refusal is compared,
    // not the reason after it.
    QCOMPARE(text(exam.reply(answer(0, "0"))).left(7), QByteArray(Protocol::Refused));
}

// A result that could not be appended is appended on a later try, once, with the time and the
// date of the summary.
void ExamRecordingTest::retryStoresTheSameResult()
{
    Recording r(threeQuestions());
    r.ask(begin());
    r.clock.now += 1500;
    r.ask(answer(0, rightAnswer(0)));
    r.ask(answer(1, rightAnswer(1)));
    // The last answer is right, so the summary follows without a Continue.
    QCOMPARE(text(r.ask(answer(2, rightAnswer(2)))), text({Protocol::Summary, "1500"}));

    // A folder with the name of the results file makes appending to it fail.
    QVERIFY(QDir(r.folder.path()).mkdir(QStringLiteral("teststaken.dat")));
    const Message failed = r.ask({Protocol::Record});
    QCOMPARE(failed.size(), std::size_t(2));
    QCOMPARE(QByteArray::fromStdString(failed[0]), QByteArray(Protocol::NotRecorded));
    // The reason names the file and does not end in a full stop.
    QVERIFY2(failed[1].find("teststaken.dat") != std::string::npos && !failed[1].ends_with('.'),
             failed[1].c_str());

    // With the folder gone the file can be written. The clock then moves on by an hour and a day,
    // and neither may show in the stored result.
    QVERIFY(QDir(r.folder.path()).rmdir(QStringLiteral("teststaken.dat")));
    r.clock.now += 3'600'000;
    r.clock.today = "5/3/2024";
    QCOMPARE(text(r.ask({Protocol::Record})), text({Protocol::Recorded, "4/3/2024"}));
    // Once stored, the result cannot be recorded again; a second try is refused and adds no second
    // record.
    QCOMPARE(text(r.ask({Protocol::Record})).left(7), QByteArray(Protocol::Refused));
    const ExamData::TestRecord expected{123, "Ann", "Lee", "4/3/2024", 1500, {}};
    QCOMPARE(r.stored(), std::vector<ExamData::TestRecord>{expected});
}

void ExamRecordingTest::endedEarly_data()
{
    QTest::addColumn<QStringList>("steps"); // "r": right, "w": wrong, "c": continue, each after a second
    QTest::addColumn<QList<int>>("wrong");
    QTest::addColumn<int>("totalTime");
    QTest::addColumn<QString>("finishDate"); // the day changes after the steps

    const QString ended = QStringLiteral("5/3/2024");
    // A second passes before each step and one more before the end. The seconds before Continue
    // and those spent on a shown correct answer or at the summary do not count: "w", "c" gives
    // 1000 + 0 + 1000 = 2000.
    QTest::newRow("at the first question") << QStringList{} << QList<int>{0, 1, 2} << 1000 << ended;
    QTest::newRow("after a right answer") << QStringList{"r"} << QList<int>{1, 2} << 2000 << ended;
    // Question 1 was answered wrongly and question 2 was never reached; both count as wrong. The
    // last second passes on the shown answer, so the time stays at 2000.
    QTest::newRow("on the correct answer shown")
        << QStringList{"r", "w"} << QList<int>{1, 2} << 2000 << ended;
    QTest::newRow("after a wrong answer seen")
        << QStringList{"w", "c"} << QList<int>{0, 1, 2} << 2000 << ended;
    QTest::newRow("on the last question") << QStringList{"w", "c", "r"} << QList<int>{0, 2} << 3000 << ended;
    // The summary had already fixed the date, so the earlier day is kept. In the other rows the
    // exam ends on the new day and takes its date.
    QTest::newRow("at the summary unrecorded")
        << QStringList{"r", "r", "w", "c"} << QList<int>{2} << 3000 << QStringLiteral("4/3/2024");
}

// A sitting ended before it is recorded is kept as it stands: the questions not answered (the one
// on screen too) count as wrong, in order, and the time is the exam time so far.
void ExamRecordingTest::endedEarly()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, wrong);
    QFETCH(int, totalTime);
    QFETCH(QString, finishDate);

    Recording r(threeQuestions());
    r.ask(begin());
    for (const QString &step : steps) {
        r.clock.now += 1000;
        // Asked anew for each step: after a wrong answer the position stays where it is until
        // Continue, so "c" names the question just answered.
        const int position = r.exam.sitting().currentQuestion();
        if (step == QLatin1String("c"))
            QVERIFY(r.ask(continueAt(position)).front() != Protocol::Refused);
        else
            r.ask(
                answer(position, step == QLatin1String("r") ? rightAnswer(position) : wrongAnswer(position)));
    }
    r.clock.now += 1000;
    r.clock.today = "5/3/2024";
    QVERIFY(r.exam.sitting().endEarly());
    // Ending early has already stored the result, so recording it now has nothing to do, and one
    // record is all there is.
    QVERIFY(!r.exam.sitting().record());
    QCOMPARE(r.stored().size(), std::size_t(1));
    const ExamData::TestRecord stored = r.stored().front();
    QCOMPARE(QList<int>(stored.wrongQuestions.begin(), stored.wrongQuestions.end()), wrong);
    QCOMPARE(stored.totalTime, totalTime);
    QCOMPARE(QString::fromStdString(stored.finishDate), finishDate);
    // A second ending is refused as well, so a sitting cannot be stored twice by this way either.
    QVERIFY(!r.exam.sitting().endEarly());
}

void ExamRecordingTest::datePatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text"); // empty: refused

    // The day is 4 March 2024 throughout. Day and month differ, so a pattern that swapped them
    // would show.
    QTest::newRow("month first") << "M/d/yyyy"
                                 << "3/4/2024";
    QTest::newRow("padded, short year") << "dd.MM.yy"
                                        << "04.03.24";
    QTest::newRow("year first") << "yyyy-MM-dd"
                                << "2024-03-04";
    QTest::newRow("blanks and a trailing mark") << "yyyy. MM. dd."
                                                << "2024. 03. 04.";
    // Day, month and year must each be there, and the next row adds that none may come twice.
    QTest::newRow("no year") << "d/M"
                             << "";
    QTest::newRow("a day twice") << "d/d/M/yyyy"
                                 << "";
    // One or two letters are taken for the day and the month, and two or four for the year. Three
    // letters are refused in each place.
    QTest::newRow("three letters of a day") << "ddd d/M/yyyy"
                                            << "";
    QTest::newRow("a three-digit year") << "d/M/yyy"
                                        << "";
    QTest::newRow("month name") << "d MMM yyyy"
                                << "";
    QTest::newRow("quoted text") << "d/M/yyyy 'x'"
                                 << "";
    QTest::newRow("a digit") << "d/M/2yyy"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    // 8 characters and 30 blanks make 38. The pattern is valid but for its length.
    QTest::newRow("too long") << "d/M/yyyy" + QString(30, QLatin1Char(' ')) << "";
}

void ExamRecordingTest::datePatterns()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);

    const std::optional<std::string> written =
        ExamRecorder::ShortDate::text(pattern.toStdString(), dayOf(2024, 3, 4));
    // A refused pattern gives no value, which becomes the empty text of the column.
    // isValidPattern() has to agree with text() on each row.
    QCOMPARE(QString::fromStdString(written.value_or(std::string())), text);
    QCOMPARE(ExamRecorder::ShortDate::isValidPattern(pattern.toStdString()), !text.isEmpty());
}

void ExamRecordingTest::messagesRoundTrip()
{
    // The fields hold what the line format uses for itself: a tab, a line end and backslashes.
    // "\\t" is a backslash followed by the letter t and must come back as those two characters,
    // not as a tab.
    const Message message{Protocol::Question, "a\tb", "line\nbreak", "back\\slash\\t", "", "\xc3\xa9"};
    const std::string line = Protocol::encode(message);
    // The only line end is the one that closes the message, so the one inside the field was
    // written as an escape.
    QCOMPARE(std::count(line.begin(), line.end(), '\n'), 1);
    QVERIFY(line.ends_with('\n'));
    // decode() is given the line without its line end, which is how LineBuffer hands lines out.
    const std::optional<Message> decoded =
        Protocol::decode(std::string_view(line).substr(0, line.size() - 1));
    QVERIFY(decoded);
    QCOMPARE(text(*decoded), text(message));
}

void ExamRecordingTest::unreadableLines_data()
{
    QTest::addColumn<QByteArray>("line");
    // A backslash must be followed by a letter the format knows. An unknown one makes the whole
    // line unreadable and is not passed through.
    QTest::newRow("an unknown escape") << QByteArray("answer\t0\\x");
    QTest::newRow("a lone backslash at the end") << QByteArray("record\\");
}

void ExamRecordingTest::unreadableLines()
{
    QFETCH(QByteArray, line);
    QVERIFY(!Protocol::decode(line.toStdString()));
}

// A reader keeps no more than its limit of a line, however the bytes arrive.
void ExamRecordingTest::linesAreBounded()
{
    // The limit is 10 bytes without the line end; "answer\t0\t1" and "1234567890" both fill it
    // exactly and are still taken.
    Protocol::LineBuffer buffer(10);
    std::string line;
    // One piece brings a whole line and the beginning of the next. The beginning has to stay in
    // the buffer until the rest arrives.
    buffer.append("begin\nanswer\t0");
    QCOMPARE(buffer.take(line), Protocol::LineBuffer::Outcome::Line);
    QCOMPARE(line, std::string("begin"));
    QCOMPARE(buffer.take(line), Protocol::LineBuffer::Outcome::NeedMore);
    // This piece completes the line begun above and adds another, so two calls of take() each find
    // a line without new bytes.
    buffer.append("\t1\n1234567890\n");
    QCOMPARE(buffer.take(line), Protocol::LineBuffer::Outcome::Line);
    QCOMPARE(line, std::string("answer\t0\t1"));
    QCOMPARE(buffer.take(line), Protocol::LineBuffer::Outcome::Line);
    QCOMPARE(line, std::string("1234567890"));

    Protocol::LineBuffer endless(10);
    // Ten bytes without a line end may still become a line that fits. The eleventh rules that out,
    // and the buffer says so at once instead of waiting for a line end that may never come.
    endless.append("1234567890");
    QCOMPARE(endless.take(line), Protocol::LineBuffer::Outcome::NeedMore);
    endless.append("1");
    QCOMPARE(endless.take(line), Protocol::LineBuffer::Outcome::TooLong);
}

// The exam, the clock and the protocol need no window, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(ExamRecordingTest)
#include "ExamRecordingTest.moc"
