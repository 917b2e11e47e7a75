#pragma once

#include "QuestionBank.h"
#include "QuestionRecord.h"
#include "TestRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ExamClock;

// The rules of one exam, without a window: the sign-in checks, the questions in bank order, the
// judging of each answer, the clock with its pauses, the score and the verdict, and the record
// that is appended at the end. A window shows its state and forwards the user's actions.
class ExamSession {
public:
    // Where the exam is; each stage is one screen of the exam window.
    enum class Stage { SignIn, Question, CorrectAnswerShown, Summary };

    // The sign-in boxes, as typed.
    struct SignInInput {
        QString employeeNumber;
        QString firstName;
        QString lastName;
    };

    // Why a sign-in is refused, and the box to correct (none when the input is not at fault).
    struct Refusal {
        enum class Box { None, EmployeeNumber, FirstName, LastName };
        QString message;
        Box box = Box::None;
    };

    static constexpr int EmployeeNumberLength = 6;
    static constexpr int NameLength = 15;

    ExamSession(std::string dataFolder, const ExamClock &clock);

    // Checks the input, that the result can be kept and that the bank can be examined on; then
    // starts the clock on the first question. Nothing changes when it is refused.
    std::optional<Refusal> signIn(const SignInInput &input);

    // Judges the selected answer (0 to 3) of the question on screen. Right: on to the next
    // question or the summary. Wrong: the position is noted, the clock pauses and the correct
    // answer is shown until continueExam.
    void answer(int selected);
    // The correct answer has been seen: the clock runs again, on to the next question or the
    // summary.
    void continueExam();

    Stage stage() const { return m_stage; }
    bool clockRuns() const { return m_stage == Stage::Question; }
    // The program may end before an exam starts and once its result is recorded, never while the
    // questions run.
    bool mayEnd() const { return m_stage == Stage::SignIn || m_stage == Stage::Summary; }

    int questionCount() const { return m_questions.count(); }
    // The 0-based position of the question on screen.
    int currentQuestion() const { return m_currentQuestion; }
    ExamData::QuestionRecord question() const { return m_questions.at(m_currentQuestion); }
    int correctAnswer() const { return m_questions.correctAnswerAt(m_currentQuestion); }
    const std::vector<std::int16_t> &wrongPositions() const { return m_wrongPositions; }

    // The exam time in milliseconds without the pauses: up to now while the clock runs, else up
    // to when it stopped.
    std::int32_t elapsed() const;
    // The progress line: the question on screen (the last one on the summary), the questions
    // before it answered correctly, and the exam time.
    QString progressLine() const;

    // The share answered correctly in percent, its text, the verdict: for the summary.
    double percent() const;
    QString scoreLine() const;
    QString verdictLine() const;

    // The record of the finished exam, dated when the summary was reached.
    ExamData::TestRecord result() const;
    // Appends the result to the results file; when that fails, the question whether to try
    // again.
    std::optional<QString> recordResult() const;

private:
    std::optional<Refusal> inputRefusal(const SignInInput &input) const;
    std::optional<Refusal> recordingRefusal() const;
    std::optional<Refusal> bankRefusal(ExamData::QuestionBank &bank) const;
    void showNext();

    const std::string m_dataFolder;
    const ExamClock &m_clock;

    Stage m_stage = Stage::SignIn;
    SignInInput m_signedIn;
    ExamData::QuestionBank m_questions;
    std::int16_t m_currentQuestion = 0;
    std::vector<std::int16_t> m_wrongPositions;
    // While the clock runs, the tick count at which the exam would have started had it never
    // stopped; while it stands (the correct answer shown, the summary), the time taken so far.
    std::int32_t m_timingStart = 0;
    std::int32_t m_timeTaken = 0;
    QString m_finishDate;
};
