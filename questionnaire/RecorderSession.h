#pragma once

#include "ExamFlow.h"
#include "ExamTimer.h"
#include "RecorderLink.h"
#include "TickClock.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class ExamClock;

// An exam run by the exam recorder, for installations where examinees may not read the data
// files: the recorder runs the sitting on the exam engine (it holds the bank, judges, times and
// appends the result); this side speaks to it and keeps what the screens show. The window's clock
// only runs the progress line between the recorder's times.
class RecorderSession : public ExamFlow {
public:
    // `recorder`: the path of the exam recorder program.
    RecorderSession(QString recorder, const ExamClock &clock);
    RecorderSession(std::unique_ptr<RecorderLink> link, const ExamClock &clock);

    std::optional<Refusal> signIn(const SignInInput &input) override;
    void answer(int selected) override;
    void continueExam() override;

    Stage stage() const override { return m_stage; }
    int questionCount() const override { return m_questionCount; }
    int currentQuestion() const override { return m_currentQuestion; }
    ExamData::QuestionRecord question() const override { return m_question; }
    int correctAnswer() const override { return m_correctAnswer; }
    int wrongCount() const override { return m_wrongCount; }
    std::int32_t elapsed() const override;
    std::optional<QString> recordResult() override;
    std::optional<QString> lostReason() const override { return m_lost; }

private:
    std::optional<Refusal> refusalFor(const ExamRecorder::Protocol::Message &reply);
    bool takeQuestionOrSummary(const ExamRecorder::Protocol::Message &reply);
    void takeReply(const std::optional<ExamRecorder::Protocol::Message> &reply);

    const std::unique_ptr<RecorderLink> m_link;
    const TickClock m_clock;

    Stage m_stage = Stage::SignIn;
    int m_questionCount = 0;
    int m_currentQuestion = 0;
    ExamData::QuestionRecord m_question;
    int m_correctAnswer = 0;
    int m_wrongCount = 0;
    // On the window's clock, set from the recorder's times where it gives them.
    ExamEngine::ExamTimer m_timer;
    std::optional<QString> m_lost;
};
