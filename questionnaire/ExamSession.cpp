#include "ExamSession.h"

#include "ExamClock.h"
#include "ExamScore.h"
#include "ExamTexts.h"
#include "Failures.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "StorableText.h"

#include <QLocale>

#include <algorithm>

namespace {

using Refusal = ExamSession::Refusal;

bool isEmployeeNumber(const QString &text)
{
    if (text.size() < ExamSession::EmployeeNumberLength)
        return false;
    return std::all_of(text.begin(), text.begin() + ExamSession::EmployeeNumberLength,
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A name is recorded exactly as typed or not at all: a character the results file cannot hold
// would otherwise be stored as "?".
std::optional<Refusal> unstorableName(const QString &name, Refusal::Box box)
{
    const QString unkept = StorableText::unkeptCharacters(name);
    if (unkept.isEmpty())
        return std::nullopt;
    return Refusal{QStringLiteral("These characters of your name cannot be stored: %1. Please type "
                                  "the name without them, for example with the plain letter instead.")
                       .arg(StorableText::characterList(unkept)),
                   box};
}

} // namespace

ExamSession::ExamSession(std::string dataFolder, const ExamClock &clock)
    : m_dataFolder(std::move(dataFolder))
    , m_clock(clock)
{
}

std::optional<Refusal> ExamSession::signIn(const SignInInput &input)
{
    if (auto refusal = inputRefusal(input))
        return refusal;
    if (auto refusal = recordingRefusal())
        return refusal;
    ExamData::QuestionBank bank;
    if (auto refusal = bankRefusal(bank))
        return refusal;
    m_signedIn = input;
    m_questions = std::move(bank);
    m_wrongPositions.clear();
    m_timingStart = m_clock.getTickCount();
    m_stage = Stage::Question;
    return std::nullopt;
}

std::optional<Refusal> ExamSession::inputRefusal(const SignInInput &input) const
{
    if (!isEmployeeNumber(input.employeeNumber))
        return Refusal{QStringLiteral("Please put in your 6 digit employee number."),
                       Refusal::Box::EmployeeNumber};
    if (input.lastName.isEmpty() || input.firstName.isEmpty()) {
        return Refusal{QStringLiteral("Please put in your first and last name (both fields may "
                                      "be no larger than 15 characters)."),
                       input.firstName.isEmpty() ? Refusal::Box::FirstName : Refusal::Box::LastName};
    }
    if (auto refusal = unstorableName(input.firstName, Refusal::Box::FirstName))
        return refusal;
    return unstorableName(input.lastName, Refusal::Box::LastName);
}

// Nobody should sit an exam only to learn at the summary that the result cannot be kept.
std::optional<Refusal> ExamSession::recordingRefusal() const
{
    std::optional<Refusal> refusal;
    callDataFile(
        m_dataFolder, ExamData::ResultsFile::FileName,
        [this] { ExamData::ResultsFile::checkMayAppend(m_dataFolder); },
        [this, &refusal](const ExamData::DataFileError &error) {
            refusal = Refusal{QStringLiteral("The exam cannot start, because your result could not be "
                                             "saved: %1. The results are kept in the folder %2; the "
                                             "administrator can give you access to it.")
                                  .arg(errorReason(error), folderText(m_dataFolder))};
        });
    return refusal;
}

// Takes the bank only when the exam can run on it: at least one question, and a correct answer
// among the four offered for every question.
std::optional<Refusal> ExamSession::bankRefusal(ExamData::QuestionBank &bank) const
{
    std::optional<Refusal> refusal;
    const bool read = callDataFile(
        m_dataFolder, ExamData::QuestionBankFile::FileName,
        [this, &bank] { bank = ExamData::QuestionBankFile::loadQuestionBank(m_dataFolder); },
        [&refusal](const ExamData::DataFileError &error) {
            refusal =
                Refusal{QStringLiteral("The question bank could not be read, so the exam cannot start: %1.")
                            .arg(errorReason(error))};
        });
    if (!read)
        return refusal;
    if (bank.empty())
        return Refusal{QStringLiteral("The question bank holds no questions, so the exam cannot start.")};
    for (int position = 0; position < bank.count(); ++position) {
        if (bank.correctAnswerAt(position) >= ExamData::AnswerCount) {
            return Refusal{QStringLiteral("Question %1 of the question bank has no valid correct "
                                          "answer, so the exam cannot start.")
                               .arg(position + 1)};
        }
    }
    return std::nullopt;
}

void ExamSession::answer(int selected)
{
    if (m_stage != Stage::Question)
        return;
    if (selected == correctAnswer()) {
        showNext();
        return;
    }
    m_timeTaken = ticksBetween(m_timingStart, m_clock.getTickCount());
    m_wrongPositions.push_back(m_currentQuestion);
    m_stage = Stage::CorrectAnswerShown;
}

// The time the correct answer stood on the screen is not exam time.
void ExamSession::continueExam()
{
    if (m_stage != Stage::CorrectAnswerShown)
        return;
    m_timingStart = ticksBetween(m_timeTaken, m_clock.getTickCount());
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

// The question on screen counts as neither right nor wrong yet, also while its correct answer is
// shown; the summary counts the last question as the one on screen.
QString ExamSession::progressLine() const
{
    const int wrongCount = static_cast<int>(m_wrongPositions.size());
    switch (m_stage) {
    case Stage::SignIn:
        break;
    case Stage::Question:
        return progressLineText(m_currentQuestion + 1, questionCount(), m_currentQuestion - wrongCount,
                                elapsed());
    case Stage::CorrectAnswerShown:
        return progressLineText(m_currentQuestion + 1, questionCount(), m_currentQuestion - (wrongCount - 1),
                                elapsed());
    case Stage::Summary:
        return progressLineText(questionCount(), questionCount(), questionCount() - wrongCount, elapsed());
    }
    return {};
}

double ExamSession::percent() const
{
    return scorePercent(questionCount(), static_cast<int>(m_wrongPositions.size()));
}

QString ExamSession::scoreLine() const
{
    return QStringLiteral("Of the %1 questions you have answered, %2% were answered correctly.")
        .arg(questionCount())
        .arg(percentText(percent(), QLocale::system()));
}

QString ExamSession::verdictLine() const
{
    return isPassed(percent()) ? QStringLiteral("You have passed this test.")
                               : QStringLiteral("You have not passed this test.");
}

ExamData::TestRecord ExamSession::result() const
{
    ExamData::TestRecord record;
    record.employeeNumber = m_signedIn.employeeNumber.left(EmployeeNumberLength).toInt();
    record.firstName = m_signedIn.firstName.toStdString();
    record.lastName = m_signedIn.lastName.toStdString();
    record.finishDate = m_finishDate.toStdString();
    record.totalTime = m_timeTaken;
    record.wrongQuestions = m_wrongPositions;
    return record;
}

std::optional<QString> ExamSession::recordResult() const
{
    const ExamData::TestRecord record = result();
    std::optional<QString> question;
    callDataFile(
        m_dataFolder, ExamData::ResultsFile::FileName,
        [this, &record] { ExamData::ResultsFile::appendTestRecord(m_dataFolder, record); },
        [&question](const ExamData::DataFileError &error) {
            question =
                QStringLiteral("Your result could not be saved: %1. Try again?").arg(errorReason(error));
        });
    return question;
}
