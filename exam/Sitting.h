#pragma once

#include "DataFolderPath.h"
#include "ExamTimer.h"
#include "FileStamp.h"
#include "QuestionBank.h"
#include "Refusals.h"
#include "TestRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ExamEngine {

class SittingClock;
class SittingGate;

inline constexpr int EmployeeNumberLength = 6;
inline constexpr int NameLength = 15;

// The sign-in boxes as typed, in UTF-8.
struct SignIn {
    std::string employeeNumber;
    std::string firstName;
    std::string lastName;
};

// What is wrong with the typed input, before anything is read: the employee number first (six
// digits), then both names (1 to 15 characters each, nothing trimmed, so a name of blanks
// passes), then the characters the results file would not keep as typed, first name first.
std::optional<Refusal> inputRefusal(const SignIn &input);

// One sitting of the exam, on the data folder: the sign-in checks in their order, the questions in
// bank order, the judging of each answer, the clock with its pauses, and the record that is
// appended at the summary (again after a failure, as the same record). A step that does not fit
// the sitting at this point changes nothing.
class Sitting {
public:
    enum class Stage { SignIn, Question, CorrectAnswerShown, Summary, Recorded };
    enum class Judgement { NotTaken, Right, Wrong };

    // `gate`, where there is one, admits the sitting after the exam's own checks.
    Sitting(ExamData::DataFolderPath dataFolder, const SittingClock &clock, SittingGate *gate = nullptr);

    // Checks the input, that the result can be kept (the results file can be written and has
    // room for it), that the bank can be examined on, and the gate; then starts the clock on the
    // first question. Nothing changes when it is refused.
    std::optional<Refusal> begin(const SignIn &input);
    // Judges answer `selected` (0 to 3) of the question on screen, at `position`. Right: on to the
    // next question or the summary. Wrong: the clock stands and the correct answer is shown.
    Judgement answer(int position, int selected);
    // The correct answer of the question at `position` has been seen: the clock runs again, on to
    // the next question or the summary.
    bool continueExam(int position);
    // Appends the result at the summary; the reason when that failed. The record is the same at
    // every try, dated when the summary was reached.
    std::optional<std::string> record();
    // Ends a sitting that is begun and not yet recorded as it stands, at the summary: the questions
    // not answered (the one on screen too) count as wrong, the time is the time so far. False when
    // there is nothing to keep.
    bool endEarly();

    Stage stage() const { return m_stage; }
    const ExamData::DataFolderPath &dataFolder() const { return m_dataFolder; }
    int questionCount() const { return m_questions.count(); }
    // The 0-based position of the question on screen; the question count from the summary on.
    int currentQuestion() const { return m_currentQuestion; }
    ExamData::QuestionRecord question() const { return m_questions.at(m_currentQuestion); }
    int correctAnswer() const { return m_questions.correctAnswerAt(m_currentQuestion); }
    int wrongCount() const { return static_cast<int>(m_result.wrongQuestions.size()); }
    const std::vector<std::int16_t> &wrongPositions() const { return m_result.wrongQuestions; }
    // The exam time in milliseconds without the pauses: up to now while the clock runs, else up to
    // when it stood.
    std::int64_t elapsed() const;
    // The record of the sitting: complete from the summary on.
    const ExamData::TestRecord &result() const { return m_result; }

private:
    std::optional<Refusal> recordingRefusal() const;
    std::optional<Refusal> bankRefusal(ExamData::QuestionBank &bank) const;
    void showNext();
    void reachSummary();

    const ExamData::DataFolderPath m_dataFolder;
    const SittingClock &m_clock;
    SittingGate *const m_gate;

    Stage m_stage = Stage::SignIn;
    ExamData::QuestionBank m_questions;
    // The folder the bank was read from: the only one where the result may start a results file.
    ExamData::FolderIdentity m_bankFolder;
    int m_currentQuestion = 0;
    ExamTimer m_timer;
    ExamData::TestRecord m_result;
};

} // namespace ExamEngine
