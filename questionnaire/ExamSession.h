#pragma once

#include "ExamFlow.h"
#include "FileStamp.h"
#include "QuestionBank.h"
#include "TestRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ExamClock;

// The rules of one exam as the exam program runs it itself, on the data folder: the sign-in
// checks, the questions in bank order, the judging of each answer, the clock with its pauses, and
// the record that is appended at the end.
class ExamSession : public ExamFlow {
public:
    ExamSession(std::string dataFolder, const ExamClock &clock);

    std::optional<Refusal> signIn(const SignInInput &input) override;
    void answer(int selected) override;
    void continueExam() override;

    Stage stage() const override { return m_stage; }
    int questionCount() const override { return m_questions.count(); }
    int currentQuestion() const override { return m_currentQuestion; }
    ExamData::QuestionRecord question() const override { return m_questions.at(m_currentQuestion); }
    int correctAnswer() const override { return m_questions.correctAnswerAt(m_currentQuestion); }
    int wrongCount() const override { return static_cast<int>(m_wrongPositions.size()); }
    const std::vector<std::int16_t> &wrongPositions() const { return m_wrongPositions; }
    std::int32_t elapsed() const override;

    // The record of the finished exam, dated when the summary was reached.
    ExamData::TestRecord result() const;
    // Appends the result to the results file.
    std::optional<QString> recordResult() override;

private:
    std::optional<Refusal> recordingRefusal() const;
    std::optional<Refusal> bankRefusal(ExamData::QuestionBank &bank) const;
    void showNext();

    const std::string m_dataFolder;
    const ExamClock &m_clock;

    Stage m_stage = Stage::SignIn;
    SignInInput m_signedIn;
    ExamData::QuestionBank m_questions;
    // The folder the bank was read from: the only one where the result may start a results file.
    ExamData::FolderIdentity m_bankFolder;
    std::int16_t m_currentQuestion = 0;
    std::vector<std::int16_t> m_wrongPositions;
    // While the clock runs, the tick count at which the exam would have started had it never
    // stopped; while it stands (the correct answer shown, the summary), the time taken so far.
    std::int32_t m_timingStart = 0;
    std::int32_t m_timeTaken = 0;
    QString m_finishDate;
};
