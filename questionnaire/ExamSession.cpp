/*
 * Runs an exam inside the program: signIn checks the input and both data files, answer and
 * continueExam then move through the questions, and recordResult stores the outcome. A wrong
 * answer leads to CorrectAnswerShown and from there onwards, the last question to Summary. Two
 * members carry the time: m_timingStart is the tick a running clock counts from, m_timeTaken the
 * total while it stands. recordResult belongs after Summary is reached, since the finish date and
 * final time are set there.
 */
#include "ExamSession.h"

#include "ExamClock.h"
#include "Failures.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

// The clock is an abstract interface used by reference, so it must outlive the session.
ExamSession::ExamSession(std::string dataFolder, const ExamClock &clock)
    : m_dataFolder(std::move(dataFolder))
    , m_clock(clock)
{
}

std::optional<ExamFlow::Refusal> ExamSession::signIn(const SignInInput &input)
{
    if (auto refusal = inputRefusal(input))
        return refusal;
    if (auto refusal = recordingRefusal())
        return refusal;
    // Loaded into a local, so that a refusal leaves the session as it was.
    ExamData::QuestionBank bank;
    // Taken before the bank is read and kept for recordResult, which passes it on when appending.
    const std::optional<ExamData::FolderIdentity> bankFolder = ExamData::identityOfFolder(m_dataFolder);
    if (auto refusal = bankRefusal(bank))
        return refusal;
    // Nothing can refuse from here on, so the members change together.
    m_signedIn = input;
    m_questions = std::move(bank);
    m_bankFolder = bankFolder.value_or(ExamData::FolderIdentity{});
    m_wrongPositions.clear();
    m_timingStart = m_clock.getTickCount();
    m_stage = Stage::Question;
    return std::nullopt;
}

// Nobody should sit an exam only to learn at the summary that the result cannot be kept.
std::optional<ExamFlow::Refusal> ExamSession::recordingRefusal() const
{
    std::optional<Refusal> refusal;
    // A failure arrives through the second callback, which fills the refusal; without one it stays
    // empty.
    callDataFile(
        m_dataFolder, ExamData::ResultsFile::FileName,
        [this] { ExamData::ResultsFile::checkMayAppend(m_dataFolder); },
        [this, &refusal](const ExamData::DataFileError &error) {
            refusal = resultsNotWritable(errorReason(error), folderText(m_dataFolder));
        });
    return refusal;
}

// Takes the bank only when the exam can run on it: at least one question, and a correct answer
// among the four offered for every question.
std::optional<ExamFlow::Refusal> ExamSession::bankRefusal(ExamData::QuestionBank &bank) const
{
    std::optional<Refusal> refusal;
    const bool read = callDataFile(
        m_dataFolder, ExamData::QuestionBankFile::FileName,
        [this, &bank] { bank = ExamData::QuestionBankFile::loadQuestionBank(m_dataFolder); },
        [&refusal](const ExamData::DataFileError &error) { refusal = bankNotRead(errorReason(error)); });
    if (!read)
        return refusal;
    if (bank.empty())
        return bankEmpty();
    for (int position = 0; position < bank.count(); ++position) {
        // Valid answers are 0 to 3, so a stored 4 refuses the whole bank.
        if (bank.correctAnswerAt(position) >= ExamData::AnswerCount)
            return noCorrectAnswer(position);
    }
    return std::nullopt;
}

void ExamSession::answer(int selected)
{
    // Ignores a press at another stage, so one question cannot be counted wrong twice.
    if (m_stage != Stage::Question)
        return;
    if (selected == correctAnswer()) {
        showNext();
        return;
    }
    m_timeTaken = ticksBetween(m_timingStart, m_clock.getTickCount());
    // The position on screen only grows, which keeps this list ascending and free of duplicates.
    m_wrongPositions.push_back(m_currentQuestion);
    m_stage = Stage::CorrectAnswerShown;
}

// The time the correct answer stood on the screen is not exam time.
void ExamSession::continueExam()
{
    if (m_stage != Stage::CorrectAnswerShown)
        return;
    // Moves the start so that the pause drops out. Started at 1000 and wrong at 6000, 5000 are
    // taken; continuing at 9000 sets the start to 4000, so at 10000 the exam time is 6000.
    m_timingStart = ticksBetween(m_timeTaken, m_clock.getTickCount());
    // Has to precede showNext, which leaves the stage alone when another question follows.
    m_stage = Stage::Question;
    showNext();
}

// The question after the last one is the summary, where the clock stops.
void ExamSession::showNext()
{
    ++m_currentQuestion;
    if (m_currentQuestion < m_questions.count())
        return;
    m_timeTaken = ticksBetween(m_timingStart, m_clock.getTickCount());
    m_finishDate = m_clock.todayText();
    m_stage = Stage::Summary;
}

std::int32_t ExamSession::elapsed() const
{
    return clockRuns() ? ticksBetween(m_timingStart, m_clock.getTickCount()) : m_timeTaken;
}

ExamData::TestRecord ExamSession::result() const
{
    ExamData::TestRecord record;
    // Cuts to the six characters that were checked; as a number, "000123" becomes 123.
    record.employeeNumber = m_signedIn.employeeNumber.left(EmployeeNumberLength).toInt();
    record.firstName = m_signedIn.firstName.toStdString();
    record.lastName = m_signedIn.lastName.toStdString();
    record.finishDate = m_finishDate.toStdString();
    record.totalTime = m_timeTaken;
    record.wrongQuestions = m_wrongPositions;
    return record;
}

std::optional<QString> ExamSession::recordResult()
{
    // Built anew from unchanged members on each call, so the caller can simply call again after a
    // failure.
    const ExamData::TestRecord record = result();
    std::optional<QString> question;
    callDataFile(
        m_dataFolder, ExamData::ResultsFile::FileName,
        [this, &record] { ExamData::ResultsFile::appendTestRecord(m_dataFolder, record, m_bankFolder); },
        [&question](const ExamData::DataFileError &error) { question = tryAgain(errorReason(error)); });
    return question;
}
