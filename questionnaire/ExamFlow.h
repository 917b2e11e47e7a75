#pragma once

#include "QuestionRecord.h"
#include "Refusals.h"
#include "Sitting.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>

// What the exam window sees of an exam, whoever runs it: the exam program itself (ExamSession)
// or the exam recorder on its behalf (RecorderSession), both on the one exam engine. The screens,
// their texts and the order of the steps are the same for both; the texts of the screens that
// follow from the state are worded here, once, and the refusals by the engine.
class ExamFlow {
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
        using Box = ExamEngine::Refusal::Box;
        QString message;
        Box box = Box::None;
    };

    static constexpr int EmployeeNumberLength = ExamEngine::EmployeeNumberLength;
    static constexpr int NameLength = ExamEngine::NameLength;

    virtual ~ExamFlow() = default;

    // Checks the input, that the result can be kept and that the bank can be examined on; then
    // starts the clock on the first question. Nothing changes when it is refused.
    virtual std::optional<Refusal> signIn(const SignInInput &input) = 0;
    // Judges the selected answer (0 to 3) of the question on screen. Right: on to the next
    // question or the summary. Wrong: the clock pauses and the correct answer is shown until
    // continueExam.
    virtual void answer(int selected) = 0;
    // The correct answer has been seen: the clock runs again, on to the next question or the
    // summary.
    virtual void continueExam() = 0;

    virtual Stage stage() const = 0;
    virtual int questionCount() const = 0;
    // The 0-based position of the question on screen.
    virtual int currentQuestion() const = 0;
    // The texts of the question on screen; its correct answer is known only once it is shown.
    virtual ExamData::QuestionRecord question() const = 0;
    // The correct answer (0 to 3) while it is shown.
    virtual int correctAnswer() const = 0;
    virtual int wrongCount() const = 0;
    // The exam time in milliseconds without the pauses: up to now while the clock runs, else up
    // to when it stopped.
    virtual std::int32_t elapsed() const = 0;

    // Keeps the result of the finished exam; when that fails, the question whether to try again.
    virtual std::optional<QString> recordResult() = 0;
    // Why the exam cannot go on, once whoever runs it is gone; the window then ends.
    virtual std::optional<QString> lostReason() const { return std::nullopt; }

    bool clockRuns() const { return stage() == Stage::Question; }
    // The program may end before an exam starts and once its result is recorded, never while the
    // questions run, unless whoever runs the exam is gone.
    bool mayEnd() const { return stage() == Stage::SignIn || stage() == Stage::Summary || lostReason(); }
    // The progress line: the question on screen (the last one on the summary), the questions
    // before it answered correctly, and the exam time.
    QString progressLine() const;
    // The share answered correctly in percent, its text, the verdict: for the summary.
    double percent() const;
    QString scoreLine() const;
    QString verdictLine() const;

protected:
    // The typed input as the engine takes it.
    static ExamEngine::SignIn signInOf(const SignInInput &input);
    // The engine's refusal and question in the window's terms.
    static Refusal refusalOf(const ExamEngine::Refusal &refusal);
    static QString tryAgain(const std::string &reason);
};
