/*
 * Runs one exam sitting by exchanging messages with a recorder behind a link, and keeps what its
 * replies say for the screens. Sign-in starts the link and sends the first request; after that,
 * answering and continuing each send one request and hand the reply to a shared reader, which
 * moves the stage between question, correct answer and summary. A reply that fits none of these
 * closes the link and sets the lost text, after which both calls do nothing. Recording the result
 * is a request of its own that leaves the stage alone.
 */
#include "RecorderSession.h"

#include "RecorderProcess.h"

#include <algorithm>
#include <iterator>

namespace Protocol = ExamRecorder::Protocol;

namespace {

std::string text(const QString &value)
{
    return value.toStdString();
}

QString field(const Protocol::Message &message, std::size_t index)
{
    // A missing field reads as an empty text, so a message can be built from a reply that is too
    // short; toInt() on such a field gives 0.
    return index < message.size() ? QString::fromStdString(message[index]) : QString();
}

bool is(const Protocol::Message &message, const char *name, std::size_t size)
{
    // The size is compared first, so front() is not reached on an empty message as long as the
    // size asked for is above 0. After a match, the fields below that size can be indexed
    // directly.
    return message.size() == size && message.front() == name;
}

std::optional<ExamEngine::Refusal::Box> boxNamed(const std::string &name)
{
    const auto *const found = std::find(std::begin(Protocol::Boxes), std::end(Protocol::Boxes), name);
    if (found == std::end(Protocol::Boxes))
        return std::nullopt;
    // The index in Boxes becomes the enum value, so both must keep the same order: the name at
    // index 2 gives the Box whose value is 2.
    return static_cast<ExamEngine::Refusal::Box>(found - std::begin(Protocol::Boxes));
}

} // namespace

RecorderSession::RecorderSession(QString recorder, const ExamClock &clock)
    : RecorderSession(std::make_unique<RecorderProcess>(std::move(recorder)), clock)
{
}

RecorderSession::RecorderSession(std::unique_ptr<RecorderLink> link, const ExamClock &clock)
    : m_link(std::move(link))
    , m_clock(clock)
{
}

// The input is checked here as the recorder checks it again, so that a typing error is told
// before the recorder is even started.
std::optional<ExamFlow::Refusal> RecorderSession::signIn(const SignInInput &input)
{
    const ExamEngine::SignIn signIn = signInOf(input);
    if (const std::optional<ExamEngine::Refusal> refusal = ExamEngine::inputRefusal(signIn))
        return refusalOf(*refusal);
    if (const std::optional<QString> failure = m_link->start())
        return Refusal{QStringLiteral("The exam cannot start, because %1.").arg(*failure)};
    const std::optional<Protocol::Message> reply =
        m_link->ask({Protocol::Begin, signIn.employeeNumber, signIn.firstName, signIn.lastName});
    if (!reply)
        return Refusal{m_link->endedText()};
    if (auto refusal = refusalFor(*reply))
        return refusal;
    // Started only once the recorder has sent a question, so the wait for its start and reply is
    // not counted.
    m_timer.start(m_clock.milliseconds());
    return std::nullopt;
}

// A reply to the sign-in that is no question: the recorder's refusal as the engine worded it.
std::optional<ExamFlow::Refusal> RecorderSession::refusalFor(const Protocol::Message &reply)
{
    if (takeQuestionOrSummary(reply) && m_stage == Stage::Question)
        return std::nullopt;
    if (is(reply, Protocol::NotBegun, 3)) {
        if (const std::optional<ExamEngine::Refusal::Box> box = boxNamed(reply[1]))
            return refusalOf({reply[2], *box});
    }
    // The reason is field 2 of a longer reply and field 1 of a shorter one.
    return Refusal{QStringLiteral("The exam cannot start, because the exam recorder refused it: %1.")
                       .arg(field(reply, reply.size() > 2 ? 2 : 1))};
}

bool RecorderSession::takeQuestionOrSummary(const Protocol::Message &reply)
{
    // The answers follow from index 4 on. The record's own correctAnswer is not filled here: the
    // correct one comes only with a Wrong reply.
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
        m_timer.standAt(field(reply, 1).toInt());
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
        m_timer.standAt(field(*reply, 2).toInt());
        ++m_wrongCount;
        m_stage = Stage::CorrectAnswerShown;
        return;
    }
    // A reply that does not fit leaves the two sides disagreeing about the stage, so the link is
    // closed in that case too. m_stage keeps its last value; m_lost is what stops further
    // requests.
    m_link->close();
    m_lost = reply
                 ? QStringLiteral("The exam recorder gave an answer that does not fit the exam: %1. The exam "
                                  "cannot go on.")
                       .arg(field(*reply, 1))
                 : QStringLiteral("%1 The exam cannot go on.").arg(m_link->endedText());
}

void RecorderSession::answer(int selected)
{
    if (m_stage != Stage::Question || m_lost)
        return;
    takeReply(m_link->ask({Protocol::Answer, std::to_string(m_currentQuestion), std::to_string(selected)}));
}

void RecorderSession::continueExam()
{
    if (m_stage != Stage::CorrectAnswerShown || m_lost)
        return;
    // Resumed before asking, so the wait for the reply counts; if the reply is the summary, the
    // recorder's time replaces this one.
    m_timer.resume(m_clock.milliseconds());
    takeReply(m_link->ask({Protocol::Continue, std::to_string(m_currentQuestion)}));
}

std::int32_t RecorderSession::elapsed() const
{
    return ExamEngine::ExamTimer::stored(m_timer.elapsed(m_clock.milliseconds()));
}

std::optional<QString> RecorderSession::recordResult()
{
    const std::optional<Protocol::Message> reply = m_link->ask({Protocol::Record});
    if (reply && is(*reply, Protocol::Recorded, 2))
        return std::nullopt;
    if (reply && is(*reply, Protocol::NotRecorded, 2))
        return tryAgain(reply->at(1));
    std::string reason = reply ? text(field(*reply, 1)) : text(m_link->endedText());
    // One final full stop is dropped: "It ended." goes on as "It ended".
    if (reason.ends_with('.'))
        reason.pop_back();
    return tryAgain(reason);
}
