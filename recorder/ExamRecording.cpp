/*
 * Runs one exam as a state machine that takes a request and returns a reply. The stage decides
 * which request is accepted: sign-in leads to the questions, a wrong answer to a pause that a
 * continue request ends, and the last question to the summary, from where the result is recorded.
 * The bank, the position, the timing and the growing result are kept between requests. A correct
 * answer is sent only after a wrong choice. A failed begin or record leaves the stage as it was,
 * so the same request can be sent again.
 */
#include "ExamRecording.h"

#include "CodePage.h"
#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ShortDate.h"

#include <algorithm>
#include <limits>
#include <new>

namespace ExamRecorder {

namespace {

constexpr std::size_t EmployeeNumberLength = 6;
constexpr std::size_t NameLength = 15;

Protocol::Message refused(std::string why)
{
    return {Protocol::Refused, std::move(why)};
}

// The reason of a failure as the caller words it into its own sentence.
std::string reason(const std::exception &error)
{
    std::string text = error.what();
    if (text.ends_with('.'))
        text.pop_back();
    return text;
}

// Exactly six digits also means that std::stoi in begin can neither fail nor overflow: the largest
// value is 999999.
bool isEmployeeNumber(const std::string &text)
{
    return text.size() == EmployeeNumberLength
           && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name the results file keeps exactly as typed: 1 to 15 characters of its code page.
bool isName(const std::string &text)
{
    // A character that the code page lacks does not survive the way there and back, so the
    // comparison fails and the name is refused. The length is counted in the code page's bytes,
    // not in those of UTF-8.
    const std::string bytes = ExamData::CodePage::fromUtf8(text);
    return !bytes.empty() && bytes.size() <= NameLength && ExamData::CodePage::toUtf8(bytes) == text;
}

std::string decimal(long long value)
{
    return std::to_string(value);
}

} // namespace

ExamRecording::ExamRecording(std::string dataFolder, const RecorderClock &clock)
    : m_dataFolder(std::move(dataFolder))
    , m_clock(clock)
{
}

Protocol::Message ExamRecording::reply(const Protocol::Message &request)
{
    if (request.empty())
        return refused("an empty request");
    const std::string &name = request.front();
    // The sizes count the request's name too: 5 is the name and four fields. The handlers index
    // into the request without checking, so the size must be tested here.
    if (name == Protocol::Begin && request.size() == 5 && m_stage == Stage::SignIn)
        return begin(request);
    if (name == Protocol::Answer && request.size() == 3 && m_stage == Stage::Question)
        return answer(request);
    if (name == Protocol::Continue && request.size() == 2 && m_stage == Stage::CorrectAnswerShown)
        return continueExam(request);
    if (name == Protocol::Record && request.size() == 1 && m_stage == Stage::Summary)
        return record();
    return refused("this request does not fit the exam at this point");
}

// All checks work on local values, and the members are set only after the last one has passed. A
// begin that is refused or fails therefore leaves nothing behind for the next try.
Protocol::Message ExamRecording::begin(const Protocol::Message &request)
{
    if (!isEmployeeNumber(request[1]))
        return refused("the employee number must be six digits");
    if (!isName(request[2]) || !isName(request[3]))
        return refused("the names must be 1 to 15 characters that the results file can hold");
    if (!ShortDate::isValidPattern(request[4]))
        return refused("the date pattern must hold a day, a month and a year and nothing else");

    ExamData::QuestionBank bank;
    try {
        // Asked before the exam starts, so that nobody answers all the questions only to learn
        // that the result cannot be stored.
        ExamData::ResultsFile::checkMayAppend(m_dataFolder);
    } catch (const ExamData::DataFileError &error) {
        return {Protocol::Failed, Protocol::ResultsNotWritable, reason(error), m_dataFolder};
    }
    // Taken before the bank is read and kept for record, which hands it on with the result. If
    // there is none, a default identity is kept instead.
    const std::optional<ExamData::FolderIdentity> bankFolder = ExamData::identityOfFolder(m_dataFolder);
    try {
        bank = ExamData::QuestionBankFile::loadQuestionBank(m_dataFolder);
    } catch (const ExamData::DataFileError &error) {
        return {Protocol::Failed, Protocol::BankNotRead, reason(error)};
    } catch (const std::bad_alloc &) {
        return {Protocol::Failed, Protocol::BankNotRead,
                reason(ExamData::OutOfMemoryError(m_dataFolder, ExamData::QuestionBankFile::FileName))};
    }
    if (std::optional<Protocol::Message> problem = bankProblem(bank))
        return *problem;

    m_questions = std::move(bank);
    m_bankFolder = bankFolder.value_or(ExamData::FolderIdentity{});
    // Stored as a number, so leading zeros are not kept: "000042" becomes 42.
    m_result.employeeNumber = std::stoi(request[1]);
    m_result.firstName = request[2];
    m_result.lastName = request[3];
    m_datePattern = request[4];
    // Read after the bank has been loaded and checked, so that work does not count as exam time.
    m_timingStart = m_clock.milliseconds();
    return questionOrSummary();
}

// The exam runs only on a bank of at least one question with a correct answer among the four.
std::optional<Protocol::Message> ExamRecording::bankProblem(const ExamData::QuestionBank &bank) const
{
    if (bank.empty())
        return Protocol::Message{Protocol::Failed, Protocol::BankEmpty};
    for (int position = 0; position < bank.count(); ++position) {
        // Valid answers are 0 to AnswerCount - 1. The first question outside that range is
        // reported by its position, counted from 0.
        if (bank.correctAnswerAt(position) >= ExamData::AnswerCount)
            return Protocol::Message{Protocol::Failed, Protocol::NoCorrectAnswer, decimal(position)};
    }
    return std::nullopt;
}

bool ExamRecording::isCurrentQuestion(const std::string &field) const
{
    // Low and high are the same, so only the current position passes. A late answer to question 3
    // is refused once question 4 is on screen.
    return Protocol::number(field, m_currentQuestion, m_currentQuestion).has_value();
}

Protocol::Message ExamRecording::answer(const Protocol::Message &request)
{
    const std::optional<long long> chosen = Protocol::number(request[2], 0, ExamData::AnswerCount - 1);
    if (!isCurrentQuestion(request[1]) || !chosen)
        return refused("only the question on screen can be answered, with one of its four answers");
    const std::uint8_t correct = m_questions.correctAnswerAt(m_currentQuestion);
    // After a correct answer the clock runs on and the next question follows at once, without a
    // continue request.
    if (*chosen == correct) {
        ++m_currentQuestion;
        return questionOrSummary();
    }
    // A question gets in here at most once: the stage changes below, and no second answer is
    // accepted until the exam has moved on.
    m_result.wrongQuestions.push_back(static_cast<std::int16_t>(m_currentQuestion));
    // Stops the clock. The time is kept as a length, because the start is worked out anew when the
    // exam continues.
    m_timeTaken = m_clock.milliseconds() - m_timingStart;
    m_stage = Stage::CorrectAnswerShown;
    return {Protocol::Wrong, decimal(correct), decimal(timeSoFar())};
}

// The time the correct answer stood on the screen is not exam time.
Protocol::Message ExamRecording::continueExam(const Protocol::Message &request)
{
    if (!isCurrentQuestion(request[1]))
        return refused("only the question on screen can be continued");
    // Moves the start forward by the length of the pause. With a start at 1000 and a wrong answer
    // at 61000, 60000 is taken; continuing at 70000 sets the start to 10000, so at 75000 the time
    // is 65000 and the 9000 of the pause are left out.
    m_timingStart = m_clock.milliseconds() - m_timeTaken;
    ++m_currentQuestion;
    return questionOrSummary();
}

Protocol::Message ExamRecording::questionOrSummary()
{
    // Positions count from 0, so reaching the count means that the last question is done. The
    // clock stops here, and time spent on the summary is not counted.
    if (m_currentQuestion == m_questions.count()) {
        m_timeTaken = m_clock.milliseconds() - m_timingStart;
        m_stage = Stage::Summary;
        return {Protocol::Summary, decimal(timeSoFar())};
    }
    m_stage = Stage::Question;
    // The reply carries the texts and the position but not the correct answer.
    const ExamData::QuestionRecord question = m_questions.at(m_currentQuestion);
    return {Protocol::Question,     decimal(m_currentQuestion), decimal(m_questions.count()),
            question.questionText,  question.answerText[0],     question.answerText[1],
            question.answerText[2], question.answerText[3]};
}

// The result is complete at the summary; a retry after a failed append stores the same record.
Protocol::Message ExamRecording::record()
{
    // The date and time are fixed at the first try, so a retry after midnight still carries the
    // earlier date. The stage stays at Summary until the append succeeds, which is what lets the
    // request be repeated.
    if (!m_dateWritten) {
        // If the date cannot be written in the pattern, the result is stored with an empty date.
        m_result.finishDate = ShortDate::text(m_datePattern, m_clock.today()).value_or(std::string());
        m_result.totalTime = timeSoFar();
        m_dateWritten = true;
    }
    try {
        ExamData::ResultsFile::appendTestRecord(m_dataFolder, m_result, m_bankFolder);
    } catch (const ExamData::DataFileError &error) {
        return {Protocol::Failed, Protocol::ResultsNotWritable, reason(error), m_dataFolder};
    } catch (const std::bad_alloc &) {
        return {Protocol::Failed, Protocol::ResultsNotWritable,
                reason(ExamData::OutOfMemoryError(m_dataFolder, ExamData::ResultsFile::FileName)),
                m_dataFolder};
    }
    m_stage = Stage::Recorded;
    return {Protocol::Recorded, m_result.finishDate};
}

// Milliseconds as the results file holds them; an exam longer than that keeps the largest.
std::int32_t ExamRecording::timeSoFar() const
{
    // The limit of 2147483647 milliseconds is a little under 25 days; a negative time becomes 0.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(m_timeTaken, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace ExamRecorder
