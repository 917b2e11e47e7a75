/*
 * Turns protocol requests into steps of one sitting, and the sitting's state into replies. reply
 * chooses the step by the request's name, its number of fields and the stage reached, which forces
 * the order: begin, answer, continue after a wrong answer, and record at the summary. Steps that
 * move the exam on end in questionOrSummary, which looks at the new stage to choose the reply.
 */
#include "ExamRecording.h"

namespace ExamRecorder {

namespace {

using Stage = ExamEngine::Sitting::Stage;
using Judgement = ExamEngine::Sitting::Judgement;

Protocol::Message refused(std::string why)
{
    return {Protocol::Refused, std::move(why)};
}

std::string decimal(long long value)
{
    return std::to_string(value);
}

} // namespace

ExamRecording::ExamRecording(ExamData::DataFolderPath dataFolder, const ExamEngine::SittingClock &clock,
                             ExamEngine::SittingGate *gate)
    : m_sitting(std::move(dataFolder), clock, gate)
{
}

Protocol::Message ExamRecording::reply(const Protocol::Message &request)
{
    if (request.empty())
        return refused("an empty request");
    const std::string &name = request.front();
    const Stage stage = m_sitting.stage();
    // The size counts the name too: begin has 4 fields, the name and three values. As it is
    // checked here, the methods below can index the request without checking again.
    if (name == Protocol::Begin && request.size() == 4 && stage == Stage::SignIn)
        return begin(request);
    if (name == Protocol::Answer && request.size() == 3 && stage == Stage::Question)
        return answer(request);
    if (name == Protocol::Continue && request.size() == 2 && stage == Stage::CorrectAnswerShown)
        return continueExam(request);
    if (name == Protocol::Record && request.size() == 1 && stage == Stage::Summary)
        return record();
    return refused("this request does not fit the exam at this point");
}

Protocol::Message ExamRecording::begin(const Protocol::Message &request)
{
    // A returned refusal means that the sitting did not begin. The box's enum value is the index
    // into Boxes, so the two must keep the same order.
    if (const std::optional<ExamEngine::Refusal> refusal =
            m_sitting.begin({request[1], request[2], request[3]}))
        return {Protocol::NotBegun, Protocol::Boxes[static_cast<int>(refusal->box)], refusal->message};
    return questionOrSummary();
}

std::optional<int> ExamRecording::currentQuestion(const std::string &field) const
{
    const int current = m_sitting.currentQuestion();
    // With the current question as both bounds, only that number passes: at question 3 a "4" is
    // refused, and so is a late request for question 2.
    if (!Protocol::number(field, current, current))
        return std::nullopt;
    return current;
}

Protocol::Message ExamRecording::answer(const Protocol::Message &request)
{
    const std::optional<int> position = currentQuestion(request[1]);
    // The four answers are numbered from 0, so "3" is the last one accepted.
    const std::optional<long long> chosen = Protocol::number(request[2], 0, ExamData::AnswerCount - 1);
    if (!position || !chosen)
        return refused("only the question on screen can be answered, with one of its four answers");
    // Read before the answer is judged, as a right answer moves the sitting on to the next
    // question or the summary.
    const int correct = m_sitting.correctAnswer();
    if (m_sitting.answer(*position, static_cast<int>(*chosen)) == Judgement::Right)
        return questionOrSummary();
    return {Protocol::Wrong, decimal(correct), decimal(ExamEngine::ExamTimer::stored(m_sitting.elapsed()))};
}

Protocol::Message ExamRecording::continueExam(const Protocol::Message &request)
{
    const std::optional<int> position = currentQuestion(request[1]);
    // The position is checked first, so a wrong one leaves the sitting untouched.
    if (!position || !m_sitting.continueExam(*position))
        return refused("only the question on screen can be continued");
    return questionOrSummary();
}

Protocol::Message ExamRecording::questionOrSummary() const
{
    if (m_sitting.stage() == Stage::Summary)
        return {Protocol::Summary, decimal(m_sitting.result().totalTime)};
    // Only the texts and the position go out; the correct answer is sent only in the reply to a
    // wrong one.
    const ExamData::QuestionRecord question = m_sitting.question();
    return {Protocol::Question,
            decimal(m_sitting.currentQuestion()),
            decimal(m_sitting.questionCount()),
            question.questionText,
            question.answerText[0],
            question.answerText[1],
            question.answerText[2],
            question.answerText[3]};
}

Protocol::Message ExamRecording::record()
{
    if (const std::optional<std::string> reason = m_sitting.record())
        return {Protocol::NotRecorded, *reason};
    return {Protocol::Recorded, m_sitting.result().finishDate};
}

} // namespace ExamRecorder
