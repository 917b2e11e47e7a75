#pragma once

#include "DataFolderPath.h"
#include "ExamFlow.h"
#include "Sitting.h"
#include "TickClock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ExamClock;

// An exam as the exam program runs it itself, on the data folder: the exam engine's sitting in
// the process, timed by the window's clock. The result is appended at the summary.
class ExamSession : public ExamFlow {
public:
    ExamSession(ExamData::DataFolderPath dataFolder, const ExamClock &clock);

    std::optional<Refusal> signIn(const SignInInput &input) override;
    void answer(int selected) override;
    void continueExam() override;

    Stage stage() const override;
    int questionCount() const override { return m_sitting.questionCount(); }
    int currentQuestion() const override { return m_sitting.currentQuestion(); }
    ExamData::QuestionRecord question() const override { return m_sitting.question(); }
    int correctAnswer() const override { return m_sitting.correctAnswer(); }
    int wrongCount() const override { return m_sitting.wrongCount(); }
    const std::vector<std::int16_t> &wrongPositions() const { return m_sitting.wrongPositions(); }
    std::int32_t elapsed() const override;

    // The record of the finished exam, dated when the summary was reached.
    ExamData::TestRecord result() const { return m_sitting.result(); }
    // Appends the result to the results file.
    std::optional<QString> recordResult() override;

private:
    const TickClock m_clock;
    ExamEngine::Sitting m_sitting;
};
