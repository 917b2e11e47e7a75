/*
 * Runs an exam through a separate recorder process, writing a request line to it and blocking
 * until the reply line arrives. signIn starts the process and sends the first request; answer and
 * continueExam send the later ones, and takeReply turns their replies into the stage, question and
 * times that the screens read. recordResult asks for the result to be saved once the summary is
 * reached. A failed exchange during the questions sets m_lost, after which answer and continueExam
 * do nothing.
 */
#include "RecorderSession.h"

#include "DateText.h"
#include "ExamClock.h"
#include "ShortDate.h"

#include <QLocale>

namespace Protocol = ExamRecorder::Protocol;

namespace {

// Longer than any append waits for the results file's lock.
constexpr int ReplyWait = 120'000;

std::string text(const QString &value)
{
    return value.toStdString();
}

// A missing field reads as empty text, which toInt turns into 0, so a short reply is never indexed
// past its end.
QString field(const Protocol::Message &message, std::size_t index)
{
    return index < message.size() ? QString::fromStdString(message[index]) : QString();
}

// The size counts the name itself. Comparing it first keeps front() off an empty message and lets
// callers index the fields directly after a match.
bool is(const Protocol::Message &message, const char *name, std::size_t size)
{
    return message.size() == size && message.front() == name;
}

// The system's short date as the recorder writes it; a pattern it cannot write (month names,
// quoted words) gives way to the year, month and day in figures.
std::string datePattern()
{
    const std::string pattern = text(shortDatePattern(QLocale::system()));
    return ExamRecorder::ShortDate::isValidPattern(pattern) ? pattern : std::string("yyyy-MM-dd");
}

} // namespace

RecorderSession::RecorderSession(QString recorder, const ExamClock &clock)
    : m_recorder(std::move(recorder))
    , m_clock(clock)
{
}

RecorderSession::~RecorderSession()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing the pipe gives the recorder its end of input. QProcess's own destructor would kill
    // it at once, so it first gets up to two minutes to finish.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(ReplyWait))
        m_process.kill();
}

bool RecorderSession::startRecorder()
{
    if (m_process.state() == QProcess::Running)
        return true;
    // A new process gets an empty buffer, so a partial line left by an earlier one cannot run into
    // its first reply.
    m_replies = Protocol::LineBuffer(Protocol::MaxReplySize);
    // The recorder takes nothing from its caller but the requests.
    m_process.setProcessEnvironment(QProcessEnvironment());
    m_process.start(m_recorder, {});
    return m_process.waitForStarted();
}

std::optional<Protocol::Message> RecorderSession::ask(const Protocol::Message &request)
{
    const std::string line = Protocol::encode(request);
    if (m_process.write(line.data(), qint64(line.size())) != qint64(line.size()))
        return std::nullopt;
    std::string reply;
    // A reply may come in pieces: the buffer is tried first, and NeedMore leads to another read.
    // The two-minute limit applies to each wait, not to the whole reply.
    for (;;) {
        switch (m_replies.take(reply)) {
        case Protocol::LineBuffer::Outcome::Line:
            return Protocol::decode(reply);
        case Protocol::LineBuffer::Outcome::TooLong:
            m_process.kill();
            return std::nullopt;
        case Protocol::LineBuffer::Outcome::NeedMore:
            break;
        }
        if (!m_process.waitForReadyRead(ReplyWait)) {
            m_process.kill();
            m_process.waitForFinished();
            return std::nullopt;
        }
        m_replies.append(m_process.readAllStandardOutput().toStdString());
    }
}

// What the recorder said when it ended, or that it ended without a word.
QString RecorderSession::recorderEndedText()
{
    // The error output is complete once the process has ended, so the wait comes before the read.
    m_process.waitForFinished();
    const QString said = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
    return said.isEmpty() ? QStringLiteral("The exam recorder %1 ended without an answer.").arg(m_recorder)
                          : said;
}

std::optional<ExamFlow::Refusal> RecorderSession::signIn(const SignInInput &input)
{
    // The input is checked before any process is started. When sign-in is repeated after a
    // refusal, startRecorder reuses a recorder that is still running.
    if (auto refusal = inputRefusal(input))
        return refusal;
    if (!startRecorder()) {
        return Refusal{QStringLiteral("The exam cannot start, because the exam recorder %1 could not be "
                                      "started: %2.")
                           .arg(m_recorder, m_process.errorString())};
    }
    const std::optional<Protocol::Message> reply =
        ask({Protocol::Begin, text(input.employeeNumber.left(EmployeeNumberLength)), text(input.firstName),
             text(input.lastName), datePattern()});
    if (!reply)
        return Refusal{recorderEndedText()};
    if (auto refusal = refusalFor(*reply))
        return refusal;
    m_timingStart = m_clock.getTickCount();
    return std::nullopt;
}

// A reply to the sign-in that is no question: the recorder's reasons in the window's words.
std::optional<ExamFlow::Refusal> RecorderSession::refusalFor(const Protocol::Message &reply)
{
    if (takeQuestionOrSummary(reply) && m_stage == Stage::Question)
        return std::nullopt;
    if (is(reply, Protocol::Failed, 4) && reply[1] == Protocol::ResultsNotWritable)
        return resultsNotWritable(field(reply, 2), field(reply, 3));
    if (is(reply, Protocol::Failed, 3) && reply[1] == Protocol::BankNotRead)
        return bankNotRead(field(reply, 2));
    if (is(reply, Protocol::Failed, 2) && reply[1] == Protocol::BankEmpty)
        return bankEmpty();
    if (is(reply, Protocol::Failed, 3) && reply[1] == Protocol::NoCorrectAnswer)
        return noCorrectAnswer(field(reply, 2).toInt());
    return Refusal{QStringLiteral("The exam cannot start, because the exam recorder refused it: %1.")
                       .arg(field(reply, 1))};
}

bool RecorderSession::takeQuestionOrSummary(const Protocol::Message &reply)
{
    // Fields 0 to 3 are the name, position, count and question text, which leaves 4 to 7 for the
    // answers.
    if (is(reply, Protocol::Question, 8)) {
        m_currentQuestion = field(reply, 1).toInt();
        m_questionCount = field(reply, 2).toInt();
        m_question.questionText = reply[3];
        for (std::size_t answer = 0; answer < ExamData::AnswerCount; ++answer)
            m_question.answerText[answer] = reply[4 + answer];
        m_stage = Stage::Question;
        return true;
    }
    if (is(reply, Protocol::Summary, 2)) {
        m_currentQuestion = m_questionCount;
        m_timeTaken = field(reply, 1).toInt();
        m_stage = Stage::Summary;
        return true;
    }
    return false;
}

// After a wrong answer the recorder tells the correct one and the time at which the clock stopped.
void RecorderSession::takeReply(const std::optional<Protocol::Message> &reply)
{
    if (reply && takeQuestionOrSummary(*reply))
        return;
    if (reply && is(*reply, Protocol::Wrong, 3)) {
        m_correctAnswer = field(*reply, 1).toInt();
        m_timeTaken = field(*reply, 2).toInt();
        ++m_wrongCount;
        m_stage = Stage::CorrectAnswerShown;
        return;
    }
    // The kill comes first because recorderEndedText waits for the process to end. The stage stays
    // as it was; m_lost is what stops further requests from answer and continueExam.
    m_process.kill();
    m_lost = reply
                 ? QStringLiteral("The exam recorder gave an answer that does not fit the exam: %1. The exam "
                                  "cannot go on.")
                       .arg(field(*reply, 1))
                 : QStringLiteral("%1 The exam cannot go on.").arg(recorderEndedText());
}

void RecorderSession::answer(int selected)
{
    if (m_stage != Stage::Question || m_lost)
        return;
    takeReply(ask({Protocol::Answer, std::to_string(m_currentQuestion), std::to_string(selected)}));
}

void RecorderSession::continueExam()
{
    if (m_stage != Stage::CorrectAnswerShown || m_lost)
        return;
    // Moves the start forward by the length of the pause. With 42,000 ms taken and a tick count of
    // 500,000 the start becomes 458,000, so at 501,000 elapsed() gives 43,000.
    m_timingStart = ticksBetween(m_timeTaken, m_clock.getTickCount());
    takeReply(ask({Protocol::Continue, std::to_string(m_currentQuestion)}));
}

std::int32_t RecorderSession::elapsed() const
{
    return clockRuns() ? ticksBetween(m_timingStart, m_clock.getTickCount()) : m_timeTaken;
}

std::optional<QString> RecorderSession::recordResult()
{
    const std::optional<Protocol::Message> reply = ask({Protocol::Record});
    if (reply && is(*reply, Protocol::Recorded, 2))
        return std::nullopt;
    if (reply && is(*reply, Protocol::Failed, 4))
        return tryAgain(field(*reply, 2));
    // A reply of another shape, or none, still gives a text to try again with. The closing full
    // stop is cut, so "ended without an answer." goes into tryAgain without it.
    QString reason = reply ? field(*reply, 1) : recorderEndedText();
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return tryAgain(reason);
}
