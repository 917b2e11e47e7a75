/*
 * Plays exams against ExamRecording by handing it one request at a time and comparing the replies,
 * with a clock that the tests move by hand. Recording ties together a folder holding a
 * three-question bank, that clock and the exam; small helpers build the requests and the expected
 * replies. An exam runs from Begin through an Answer to each question, with a Continue after each
 * wrong one, to Record, which stores the result. Further tests cover date patterns, the encoding
 * of messages and the splitting of bytes into lines, and need no exam.
 */
#include "ExamRecording.h"
#include "QuestionBankFile.h"
#include "RecorderProtocol.h"
#include "ResultsFile.h"
#include "ShortDate.h"
#include "TestFolder.h"

#include <QDir>
#include <QTest>

using ExamRecorder::ExamRecording;
namespace Protocol = ExamRecorder::Protocol;
using Message = Protocol::Message;

// Lets Message be the type of a test column, which addColumn and QFETCH handle through Qt's
// meta-type system. The macro specializes a Qt template, so it has to stand outside the unnamed
// namespace and before the first such column.
Q_DECLARE_METATYPE(Message)

namespace {

// The clock of one test: it moves only when the test says so.
class FakeClock : public ExamRecorder::RecorderClock {
public:
    std::int64_t milliseconds() const override { return now; }
    std::tm today() const override { return day; }

    // Starts away from zero, so a result computed from the absolute time instead of a difference
    // would not match the expected durations.
    std::int64_t now = 1'000'000;
    // Day and month differ, so a date written with the two swapped is noticed.
    std::tm day = dayOf(2024, 3, 4);

    // A std::tm counts years from 1900 and months from 0: 4 March 2024 becomes 124, 2 and 4. The
    // other fields, the weekday among them, stay zero and are not worked out from the date.
    static std::tm dayOf(int year, int month, int dayOfMonth)
    {
        std::tm day{};
        day.tm_year = year - 1900;
        day.tm_mon = month - 1;
        day.tm_mday = dayOfMonth;
        return day;
    }
};

// Three questions; their correct answers are 2, 4 and 1 (positions 1, 3 and 0).
constexpr std::uint8_t CorrectAnswers[] = {1, 3, 0};

// Texts are numbered from 1 while positions count from 0: position 1 holds "Question 2" with
// "Answer 2.1" to "Answer 2.4". The helper question() spells out the same texts, so the two must
// change together.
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

// Takes the answer after the correct one and wraps round at 4, so the result is a valid position
// and never the correct one: positions 0, 1 and 2 give "2", "0" and "1".
std::string wrongAnswer(int position)
{
    return std::to_string((CorrectAnswers[position] + 1) % 4);
}

std::string rightAnswer(int position)
{
    return std::to_string(CorrectAnswers[position]);
}

// The leading zeros matter to the check of six digits but not to the stored result, which holds
// the number 123.
Message begin()
{
    return {Protocol::Begin, "000123", "Ann", "Lee", "d/M/yyyy"};
}

Message answer(int position, const std::string &choice)
{
    return {Protocol::Answer, std::to_string(position), choice};
}

Message continueAt(int position)
{
    return {Protocol::Continue, std::to_string(position)};
}

// The reply expected when a question is shown: its position from 0, the number of questions, then
// the five texts. The correct answer is not among the fields, so a reply that gave it away would
// not compare equal.
Message question(int position)
{
    const std::string number = std::to_string(position + 1);
    return {Protocol::Question,        std::to_string(position),  "3",
            "Question " + number,      "Answer " + number + ".1", "Answer " + number + ".2",
            "Answer " + number + ".3", "Answer " + number + ".4"};
}

// Turns a message into its encoded line, so a failed comparison prints readable text. Trimming
// takes off the line end, and with it any other blank at either end.
QByteArray text(const Message &message)
{
    return QByteArray::fromStdString(Protocol::encode(message)).trimmed();
}

// One exam on a folder of its own.
struct Recording {
    Recording() { ExamData::QuestionBankFile::saveQuestionBank(folder.nativePath(), threeQuestions()); }
    Message ask(const Message &request) { return exam.reply(request); }
    std::vector<ExamData::TestRecord> stored() const
    {
        const auto list = ExamData::ResultsFile::loadTestRecords(folder.nativePath());
        // A list that could not be had counts as no records, so tests can ask for an empty result
        // before anything was stored.
        return list ? list->records() : std::vector<ExamData::TestRecord>();
    }

    TestFolder folder;
    FakeClock clock;
    ExamRecording exam{folder.nativePath(), clock};
};

} // namespace

class ExamRecordingTest : public QObject {
    Q_OBJECT

private slots:
    void wholeExam();
    void refusals_data();
    void refusals();
    void examNotStarted_data();
    void examNotStarted();
    void retryStoresTheSameResult();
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
    Recording r;
    QCOMPARE(text(r.ask(begin())), text(question(0)));
    // These 4 seconds count, and so do the 2 and 3 seconds spent on the next two questions: 4000 +
    // 2000 + 3000 = 9000. The 30 and 60 seconds before each Continue do not, nor do the 5 seconds
    // between summary and Record.
    r.clock.now += 4000;
    QCOMPARE(text(r.ask(answer(0, wrongAnswer(0)))), text({Protocol::Wrong, "1", "4000"}));
    r.clock.now += 30'000;
    QCOMPARE(text(r.ask(continueAt(0))), text(question(1)));
    r.clock.now += 2000;
    QCOMPARE(text(r.ask(answer(1, rightAnswer(1)))), text(question(2)));
    r.clock.now += 3000;
    QCOMPARE(text(r.ask(answer(2, wrongAnswer(2)))), text({Protocol::Wrong, "0", "9000"}));
    r.clock.now += 60'000;
    QCOMPARE(text(r.ask(continueAt(2))), text({Protocol::Summary, "9000"}));
    // The summary alone stores nothing; the result reaches the file only with Record.
    QVERIFY(r.stored().empty());
    r.clock.now += 5000;
    QCOMPARE(text(r.ask({Protocol::Record})), text({Protocol::Recorded, "4/3/2024"}));

    // The wrong questions are kept by position from 0: the first and the third were answered
    // wrongly.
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
        Message flat;
        for (const Message &message : messages) {
            // Two requests come out as their fields with an empty field after each, the last one
            // included; refusals() sends a request when it meets that empty field. A request
            // listed here must therefore have no empty field of its own, or it would be split in
            // two.
            flat.insert(flat.end(), message.begin(), message.end());
            flat.emplace_back();
        }
        return flat;
    };
    const Message none;
    const Message begun = steps({begin()});
    // Leaves the exam between a wrong answer and Continue, where the correct answer is shown and
    // the clock is stopped.
    const Message shownCorrect = steps({begin(), answer(0, wrongAnswer(0))});

    QTest::newRow("an answer before signing in") << none << answer(0, "1") << begin();
    QTest::newRow("a later question first") << begun << answer(1, rightAnswer(1)) << answer(0, "1");
    // The right answer to question 0 moves the exam on to question 1, so that is what it takes
    // next.
    QTest::newRow("the same question twice")
        << steps({begin(), answer(0, rightAnswer(0))}) << answer(0, "0") << answer(1, "3");
    // Once the correct answer has been told, even that answer is refused; only Continue for the
    // same question goes on.
    QTest::newRow("again after a wrong answer") << shownCorrect << answer(0, rightAnswer(0)) << continueAt(0);
    // Positions of answers run from 0 to 3, so 4 is the first one beyond the range.
    QTest::newRow("an answer out of range") << begun << answer(0, "4") << answer(0, "1");
    QTest::newRow("an answer that is no number") << begun << answer(0, "-1") << answer(0, "1");
    QTest::newRow("a question that is no number") << begun << answer(-1, "1") << answer(0, "1");
    QTest::newRow("a field too many") << begun << Message{Protocol::Answer, "0", "1", "x"} << answer(0, "1");
    QTest::newRow("continue without a wrong answer") << begun << continueAt(0) << answer(0, "1");
    QTest::newRow("continue another question") << shownCorrect << continueAt(1) << continueAt(0);
    // Two of three questions are answered, so Record comes one answer early and the exam still
    // waits for the third.
    QTest::newRow("a record before every answer")
        << steps({begin(), answer(0, "1"), answer(1, "3")}) << Message{Protocol::Record} << answer(2, "0");
    QTest::newRow("signing in twice") << begun << begin() << answer(0, "1");
    QTest::newRow("an unknown request") << none << Message{"score", "100"} << begin();
    QTest::newRow("an empty request") << none << Message{} << begin();
    QTest::newRow("a five-digit number")
        << none << Message{Protocol::Begin, "12345", "Ann", "Lee", "d/M/yyyy"} << begin();
    QTest::newRow("a number with a letter")
        << none << Message{Protocol::Begin, "12a456", "Ann", "Lee", "d/M/yyyy"} << begin();
    // The empty field is possible here because request is passed whole, not split at empty fields
    // as the requests before it are.
    QTest::newRow("an empty name") << none << Message{Protocol::Begin, "123456", "", "Lee", "d/M/yyyy"}
                                   << begin();
    QTest::newRow("a name too long") << none
                                     << Message{Protocol::Begin, "123456", "Ann", std::string(16, 'L'),
                                                "d/M/yyyy"}
                                     << begin();
    // The two bytes are the UTF-8 form of U+0113, a letter that Windows-1252 lacks.
    QTest::newRow("a name the file cannot hold")
        << none << Message{Protocol::Begin, "123456", "Ann", "L\xc4\x93", "d/M/yyyy"} << begin();
    QTest::newRow("a date instead of a pattern")
        << none << Message{Protocol::Begin, "123456", "Ann", "Lee", "1/1/2020"} << begin();
}

// A request that does not fit the exam is refused and changes nothing: the exam goes on as if
// it had not come, and nothing is recorded.
void ExamRecordingTest::refusals()
{
    QFETCH(Message, before);
    QFETCH(Message, request);
    QFETCH(Message, nextTaken);

    Recording r;
    Message step;
    for (const std::string &field : before) {
        if (!field.empty()) {
            step.push_back(field);
            continue;
        }
        // The preparing requests must be accepted, or the refusal below would be tested in another
        // state than the row names.
        QVERIFY2(r.ask(step).front() != Protocol::Refused, text(step).constData());
        step.clear();
    }
    const Message reply = r.ask(request);
    // A refusal has exactly two fields, the word itself and one more, whose text is not compared.
    QCOMPARE(reply.size(), std::size_t(2));
    QCOMPARE(QByteArray::fromStdString(reply.front()), QByteArray(Protocol::Refused));
    // Shows that the refused request left the state alone: the request that was due before it is
    // still taken.
    const Message next = r.ask(nextTaken);
    QVERIFY2(next.front() != Protocol::Refused, text(next).constData());
    QVERIFY(r.stored().empty());
}

void ExamRecordingTest::examNotStarted_data()
{
    QTest::addColumn<QByteArray>("bank"); // the file's bytes; null: no file
    QTest::addColumn<Message>("reply");

    // One question "Q" with the answers a to d, and 4 as its correct answer.
    const QByteArray noCorrectAnswer = QByteArray::fromHex("010001005101006101006201006301006404");
    QTest::newRow("no bank") << QByteArray() << Message{Protocol::Failed, Protocol::BankEmpty};
    QTest::newRow("an empty bank") << QByteArray::fromHex("0000")
                                   << Message{Protocol::Failed, Protocol::BankEmpty};
    // The stored 4 lies outside the positions 0 to 3, so no answer could ever be right.
    QTest::newRow("no correct answer")
        << noCorrectAnswer << Message{Protocol::Failed, Protocol::NoCorrectAnswer, "0"};
    QTest::newRow("a damaged bank") << QByteArray::fromHex("0500")
                                    << Message{Protocol::Failed, Protocol::BankNotRead};
}

// The exam does not start on a bank it cannot run, and says why in the terms of the window.
void ExamRecordingTest::examNotStarted()
{
    QFETCH(QByteArray, bank);
    QFETCH(Message, reply);

    TestFolder folder;
    // Null and empty differ here: a null array leaves the folder without a file, while an empty
    // one would write a file of no bytes.
    if (!bank.isNull())
        QVERIFY(folder.write(QStringLiteral("questions.dat"), bank));
    FakeClock clock;
    ExamRecording exam(folder.nativePath(), clock);
    Message got = exam.reply(begin());
    // This failure carries a third field with the details. The test asks only that it names the
    // file, then removes it so that the other two fields can be compared exactly.
    if (reply[1] == Protocol::BankNotRead) {
        QCOMPARE(got.size(), std::size_t(3));
        QVERIFY2(got[2].find("questions.dat") != std::string::npos, got[2].c_str());
        got.pop_back();
    }
    QCOMPARE(text(got), text(reply));
    // Without a started exam an answer is refused. Comparing 7 characters keeps the word "refused"
    // and leaves out the reason after it.
    QCOMPARE(text(exam.reply(answer(0, "0"))).left(7), QByteArray(Protocol::Refused));
}

// A result that could not be appended is appended on a later try, once, with the time of the
// summary and the date of the first try.
void ExamRecordingTest::retryStoresTheSameResult()
{
    Recording r;
    r.ask(begin());
    r.clock.now += 1500;
    r.ask(answer(0, rightAnswer(0)));
    r.ask(answer(1, rightAnswer(1)));
    QCOMPARE(text(r.ask(answer(2, rightAnswer(2)))), text({Protocol::Summary, "1500"}));

    // A folder under the name of the results file makes the append fail, without changing any
    // permissions.
    QVERIFY(QDir(r.folder.path()).mkdir(QStringLiteral("teststaken.dat")));
    const Message failed = r.ask({Protocol::Record});
    // The failure tells the caller the cause in its second field and the folder concerned in its
    // last.
    QCOMPARE(failed.size(), std::size_t(4));
    QCOMPARE(QByteArray::fromStdString(failed[1]), QByteArray(Protocol::ResultsNotWritable));
    QCOMPARE(failed[3], r.folder.nativePath());

    QVERIFY(QDir(r.folder.path()).rmdir(QStringLiteral("teststaken.dat")));
    // An hour and a day pass between the tries. The reply and the record below must still show
    // 1500 ms and 4 March, so both values are settled no later than the first try.
    r.clock.now += 3'600'000;
    r.clock.day = FakeClock::dayOf(2024, 3, 5);
    QCOMPARE(text(r.ask({Protocol::Record})), text({Protocol::Recorded, "4/3/2024"}));
    // After the append has succeeded, a further Record is refused, which keeps the result from
    // being stored twice.
    QCOMPARE(text(r.ask({Protocol::Record})).left(7), QByteArray(Protocol::Refused));
    const ExamData::TestRecord expected{123, "Ann", "Lee", "4/3/2024", 1500, {}};
    QCOMPARE(r.stored(), std::vector<ExamData::TestRecord>{expected});
}

void ExamRecordingTest::datePatterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text"); // empty: refused

    QTest::newRow("month first") << "M/d/yyyy"
                                 << "3/4/2024";
    // A doubled letter pads to two digits and yy keeps the last two digits of the year, so 4 March
    // 2024 gives 04, 03 and 24.
    QTest::newRow("padded, short year") << "dd.MM.yy"
                                        << "04.03.24";
    QTest::newRow("year first") << "yyyy-MM-dd"
                                << "2024-03-04";
    QTest::newRow("blanks and a trailing mark") << "yyyy. MM. dd."
                                                << "2024. 03. 04.";
    // Day, month and year must each occur, and as the next row shows, a part may not come twice.
    QTest::newRow("no year") << "d/M"
                             << "";
    QTest::newRow("a day twice") << "d/d/M/yyyy"
                                 << "";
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
    // The pattern is valid apart from its 30 blanks, so its length of 38 characters is what gets
    // it refused.
    QTest::newRow("too long") << "d/M/yyyy" + QString(30, QLatin1Char(' ')) << "";
}

void ExamRecordingTest::datePatterns()
{
    QFETCH(QString, pattern);
    // This variable hides the helper text() for the rest of the method.
    QFETCH(QString, text);

    // A refused pattern gives no value, which value_or turns into the empty text that the rows use
    // for a refusal.
    const std::optional<std::string> written =
        ExamRecorder::ShortDate::text(pattern.toStdString(), FakeClock::dayOf(2024, 3, 4));
    QCOMPARE(QString::fromStdString(written.value_or(std::string())), text);
    // The check and the conversion must agree on each pattern, since a pattern accepted at sign-in
    // is used for the date at the end.
    QCOMPARE(ExamRecorder::ShortDate::isValidPattern(pattern.toStdString()), !text.isEmpty());
}

void ExamRecordingTest::messagesRoundTrip()
{
    // The fields hold what the line format uses itself: tab, line break and backslash. The fourth
    // holds a backslash followed by the letter t, which must not come back as a tab.
    const Message message{Protocol::Question, "a\tb", "line\nbreak", "back\\slash\\t", "", "\xc3\xa9"};
    const std::string line = Protocol::encode(message);
    // The one line feed is the end of the line; the one inside the third field has to be escaped,
    // or a reader would see two messages.
    QCOMPARE(std::count(line.begin(), line.end(), '\n'), 1);
    QVERIFY(line.ends_with('\n'));
    // decode takes a line without its end, which is cut off here.
    const std::optional<Message> decoded =
        Protocol::decode(std::string_view(line).substr(0, line.size() - 1));
    QVERIFY(decoded);
    QCOMPARE(text(*decoded), text(message));
}

void ExamRecordingTest::unreadableLines_data()
{
    QTest::addColumn<QByteArray>("line");
    // The C++ literal yields one backslash and an x, an escape that the format does not know.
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
    Protocol::LineBuffer buffer(10);
    std::string line;
    buffer.append("begin\nanswer\t0");
    QCOMPARE(buffer.take(line), Protocol::LineBuffer::Outcome::Line);
    QCOMPARE(line, std::string("begin"));
    // The unfinished "answer\t0" stays in the buffer until the next bytes complete it.
    QCOMPARE(buffer.take(line), Protocol::LineBuffer::Outcome::NeedMore);
    // Both lines are exactly 10 bytes long without their ends, so a line may fill the limit and
    // the line feed does not count towards it.
    buffer.append("\t1\n1234567890\n");
    QCOMPARE(buffer.take(line), Protocol::LineBuffer::Outcome::Line);
    QCOMPARE(line, std::string("answer\t0\t1"));
    QCOMPARE(buffer.take(line), Protocol::LineBuffer::Outcome::Line);
    QCOMPARE(line, std::string("1234567890"));

    Protocol::LineBuffer endless(10);
    endless.append("1234567890");
    QCOMPARE(endless.take(line), Protocol::LineBuffer::Outcome::NeedMore);
    // The eleventh byte exceeds the limit. The buffer says so at once, without waiting for a line
    // end that may not come.
    endless.append("1");
    QCOMPARE(endless.take(line), Protocol::LineBuffer::Outcome::TooLong);
}

QTEST_GUILESS_MAIN(ExamRecordingTest)
#include "ExamRecordingTest.moc"
