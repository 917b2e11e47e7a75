/*
 * Runs one exam from sign-in to stored result as a state machine over m_stage. begin makes its
 * checks, then sets up questions, record and timer together; answer and continueExam move through
 * the questions until showNext finds none left. reachSummary then fixes time and date in m_result,
 * which record appends to the results file; endEarly takes a shortcut to the same summary. These
 * steps share m_currentQuestion, m_timer and m_result, and each public step tests the stage first,
 * so a call out of turn leaves them as they are.
 */
#include "Sitting.h"

#include "DataFileError.h"
#include "KeptText.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "SittingClock.h"
#include "SittingGate.h"

#include <algorithm>
#include <new>

namespace ExamEngine {

namespace {

using Box = Refusal::Box;

bool isEmployeeNumber(const std::string &text)
{
    return text.size() == EmployeeNumberLength
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isNameLength(const std::string &name)
{
    // Counts characters, not bytes: "Zoë" is 3 although it takes 4 bytes in UTF-8. A malformed
    // byte counts as one character.
    const std::size_t length = KeptText::characters(name).size();
    return length >= 1 && length <= NameLength;
}

std::optional<Refusal> unkeptRefusal(const std::string &name, Box box)
{
    const std::u32string unkept = KeptText::unkeptCharacters(name);
    if (unkept.empty())
        return std::nullopt;
    return Refusals::unkeptCharacters(KeptText::characterList(unkept), box);
}

// Runs `work` on a data file; the library's reason when it failed, running out of memory included.
template <typename Work>
std::optional<std::string> failureOf(const ExamData::DataFolderPath &folder, const char *fileName, Work work)
{
    // Only data file errors and exhausted memory become a reason; other exceptions pass through to
    // the caller.
    try {
        work();
        return std::nullopt;
    } catch (const ExamData::DataFileError &error) {
        return Refusals::reasonOf(error);
    } catch (const std::bad_alloc &) {
        return Refusals::reasonOf(ExamData::OutOfMemoryError(folder, fileName));
    }
}

} // namespace

std::optional<Refusal> inputRefusal(const SignIn &input)
{
    if (!isEmployeeNumber(input.employeeNumber))
        return Refusals::employeeNumber();
    const bool firstFits = isNameLength(input.firstName);
    // When both names fail, the first name's box is reported; the last name's box means that the
    // first name fits.
    if (!firstFits || !isNameLength(input.lastName))
        return Refusals::names(firstFits ? Box::LastName : Box::FirstName);
    if (auto refusal = unkeptRefusal(input.firstName, Box::FirstName))
        return refusal;
    return unkeptRefusal(input.lastName, Box::LastName);
}

// Reads no file yet. The clock is kept by reference and the gate by pointer, so both must outlive
// the sitting.
Sitting::Sitting(ExamData::DataFolderPath dataFolder, const SittingClock &clock, SittingGate *gate)
    : m_dataFolder(std::move(dataFolder))
    , m_clock(clock)
    , m_gate(gate)
{
}

std::optional<Refusal> Sitting::begin(const SignIn &input)
{
    if (m_stage != Stage::SignIn)
        return Refusals::begunAlready();
    if (auto refusal = inputRefusal(input))
        return refusal;
    if (auto refusal = recordingRefusal())
        return refusal;
    // Loaded into a local, so that a refusal further down leaves m_questions untouched.
    ExamData::QuestionBank bank;
    // Taken before the bank is read, so a folder put in its place after this line is not the one
    // that m_bankFolder names.
    const std::optional<ExamData::FolderIdentity> bankFolder = ExamData::identityOfFolder(m_dataFolder);
    if (auto refusal = bankRefusal(bank))
        return refusal;
    // Asked last, because no check after it can refuse: a sitting that fails an earlier check
    // never reaches the gate.
    if (m_gate) {
        if (auto refusal = m_gate->admit())
            return refusal;
    }
    m_questions = std::move(bank);
    m_bankFolder = bankFolder.value_or(ExamData::FolderIdentity{});
    m_result = ExamData::TestRecord{};
    // Cannot throw or overflow, as inputRefusal has let through exactly six digits. Leading zeros
    // are dropped: "001234" becomes 1234.
    m_result.employeeNumber = std::stoi(input.employeeNumber);
    m_result.firstName = input.firstName;
    m_result.lastName = input.lastName;
    m_currentQuestion = 0;
    m_timer.start(m_clock.milliseconds());
    m_stage = Stage::Question;
    return std::nullopt;
}

// Nobody should sit an exam only to learn at the summary that the result cannot be kept.
std::optional<Refusal> Sitting::recordingRefusal() const
{
    try {
        ExamData::ResultsFile::checkMayAppend(m_dataFolder);
        return std::nullopt;
    } catch (const ExamData::ResultsFileFullError &error) {
        // A full file is caught ahead of the general data file error, so that it gets the advice
        // about making room.
        return Refusals::noRoom(Refusals::reasonOf(error));
    } catch (const ExamData::DataFileError &error) {
        return Refusals::resultsNotWritable(Refusals::reasonOf(error), m_dataFolder);
    } catch (const std::bad_alloc &) {
        return Refusals::resultsNotWritable(
            Refusals::reasonOf(ExamData::OutOfMemoryError(m_dataFolder, ExamData::ResultsFile::FileName)),
            m_dataFolder);
    }
}

// Takes the bank only when the exam can run on it: at least one question, and a correct answer
// among the four offered for every question.
std::optional<Refusal> Sitting::bankRefusal(ExamData::QuestionBank &bank) const
{
    if (const std::optional<std::string> reason =
            failureOf(m_dataFolder, ExamData::QuestionBankFile::FileName,
                      [&] { bank = ExamData::QuestionBankFile::loadQuestionBank(m_dataFolder); }))
        return Refusals::bankNotRead(*reason);
    if (bank.empty())
        return Refusals::bankEmpty(m_dataFolder);
    // One bad question anywhere refuses the whole bank, and the first such position is the one
    // named.
    for (int position = 0; position < bank.count(); ++position) {
        if (bank.correctAnswerAt(position) >= ExamData::AnswerCount)
            return Refusals::noCorrectAnswer(position);
    }
    return std::nullopt;
}

Sitting::Judgement Sitting::answer(int position, int selected)
{
    // The position must match the question on screen, so a late second answer to question 3 is not
    // taken for question 4.
    if (m_stage != Stage::Question || position != m_currentQuestion || selected < 0
        || selected >= static_cast<int>(ExamData::AnswerCount))
        return Judgement::NotTaken;
    if (selected == correctAnswer()) {
        showNext();
        return Judgement::Right;
    }
    // The clock stands before the correct answer is shown, and continueExam starts it again. A
    // right answer goes straight on, with the clock still running.
    m_timer.stand(m_clock.milliseconds());
    // Positions are added as the exam moves forward, so the list stays in ascending order without
    // duplicates.
    m_result.wrongQuestions.push_back(static_cast<std::int16_t>(m_currentQuestion));
    m_stage = Stage::CorrectAnswerShown;
    return Judgement::Wrong;
}

// The time the correct answer stood on the screen is not exam time.
bool Sitting::continueExam(int position)
{
    if (m_stage != Stage::CorrectAnswerShown || position != m_currentQuestion)
        return false;
    // Resumed even after the last question; showNext then reaches the summary, which makes the
    // clock stand again.
    m_timer.resume(m_clock.milliseconds());
    m_stage = Stage::Question;
    showNext();
    return true;
}

// The question after the last one is the summary, where the clock stops.
void Sitting::showNext()
{
    ++m_currentQuestion;
    if (m_currentQuestion == m_questions.count())
        reachSummary();
}

void Sitting::reachSummary()
{
    const std::int64_t now = m_clock.milliseconds();
    // Has no effect when the clock already stands, as when endEarly is called while the correct
    // answer is shown.
    m_timer.stand(now);
    m_result.totalTime = ExamTimer::stored(m_timer.elapsed(now));
    m_result.finishDate = m_clock.todayText();
    // Already so when showNext leads here, but endEarly comes from an earlier question.
    m_currentQuestion = m_questions.count();
    m_stage = Stage::Summary;
}

bool Sitting::endEarly()
{
    switch (m_stage) {
    case Stage::SignIn:
    case Stage::Recorded:
        return false;
    case Stage::Summary:
        // The result is complete but not yet stored, so there is still something for record to
        // keep.
        return true;
    case Stage::Question:
        m_result.wrongQuestions.push_back(static_cast<std::int16_t>(m_currentQuestion));
        break;
    // answer has already added this question to the wrong ones; adding it here would count it
    // twice.
    case Stage::CorrectAnswerShown:
        break;
    }
    // With 5 questions and position 2 on screen unanswered, 2 is added above and 3 and 4 here.
    for (int position = m_currentQuestion + 1; position < m_questions.count(); ++position)
        m_result.wrongQuestions.push_back(static_cast<std::int16_t>(position));
    reachSummary();
    return true;
}

std::int64_t Sitting::elapsed() const
{
    return m_timer.elapsed(m_clock.milliseconds());
}

std::optional<std::string> Sitting::record()
{
    // After a successful save the stage is Recorded, so another call cannot append the result
    // twice.
    if (m_stage != Stage::Summary)
        return "the exam has no result yet";
    if (std::optional<std::string> reason = failureOf(m_dataFolder, ExamData::ResultsFile::FileName, [this] {
            ExamData::ResultsFile::appendTestRecord(m_dataFolder, m_result, m_bankFolder);
        }))
        return reason;
    // Reached only once the record is appended. After a failure the stage stays at Summary,
    // m_result is unchanged for the next try, and the gate is not released.
    m_stage = Stage::Recorded;
    if (m_gate)
        m_gate->release();
    return std::nullopt;
}

} // namespace ExamEngine
