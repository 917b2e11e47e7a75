/*
 * Runs the exam on one sitting in this process, turning the sitting's refusals, stages and failure
 * reasons into the terms the window uses. A sign-in without refusal opens the questions, and
 * recordResult waits for the summary.
 */
#include "ExamSession.h"

// The clock is declared before the sitting, so it is already built when the sitting receives it;
// keep that order.
ExamSession::ExamSession(ExamData::DataFolderPath dataFolder, const ExamClock &clock)
    : m_clock(clock)
    , m_sitting(std::move(dataFolder), m_clock)
{
}

std::optional<ExamFlow::Refusal> ExamSession::signIn(const SignInInput &input)
{
    if (const std::optional<ExamEngine::Refusal> refusal = m_sitting.begin(signInOf(input)))
        return refusalOf(*refusal);
    return std::nullopt;
}

void ExamSession::answer(int selected)
{
    // Answers count from 0; the window passes -1 when none is selected.
    m_sitting.answer(m_sitting.currentQuestion(), selected);
}

void ExamSession::continueExam()
{
    m_sitting.continueExam(m_sitting.currentQuestion());
}

// The window shows the summary whether the result is recorded yet or not.
ExamFlow::Stage ExamSession::stage() const
{
    switch (m_sitting.stage()) {
    case ExamEngine::Sitting::Stage::SignIn:
        return Stage::SignIn;
    case ExamEngine::Sitting::Stage::Question:
        return Stage::Question;
    case ExamEngine::Sitting::Stage::CorrectAnswerShown:
        return Stage::CorrectAnswerShown;
    case ExamEngine::Sitting::Stage::Summary:
    case ExamEngine::Sitting::Stage::Recorded:
        break;
    }
    return Stage::Summary;
}

std::int32_t ExamSession::elapsed() const
{
    return ExamEngine::ExamTimer::stored(m_sitting.elapsed());
}

std::optional<QString> ExamSession::recordResult()
{
    // A reason means the result was not recorded; the window may call again until none comes back.
    if (const std::optional<std::string> reason = m_sitting.record())
        return tryAgain(*reason);
    return std::nullopt;
}
