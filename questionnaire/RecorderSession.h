#pragma once

#include "ExamFlow.h"
#include "RecorderProtocol.h"

#include <QProcess>
#include <QString>

#include <cstdint>
#include <optional>

class ExamClock;

// An exam run by the exam recorder, for installations where examinees may not read the data
// files: the recorder holds the bank, judges, times and appends the result; this side starts it,
// speaks to it over a pipe and keeps what the screens show. The window's clock only runs the
// progress line between the recorder's times.
class RecorderSession : public ExamFlow {
public:
    // `recorder`: the path of the exam recorder program.
    RecorderSession(QString recorder, const ExamClock &clock);
    ~RecorderSession() override;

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
    bool startRecorder();
    std::optional<ExamRecorder::Protocol::Message> ask(const ExamRecorder::Protocol::Message &request);
    QString recorderEndedText();
    std::optional<Refusal> refusalFor(const ExamRecorder::Protocol::Message &reply);
    bool takeQuestionOrSummary(const ExamRecorder::Protocol::Message &reply);
    void takeReply(const std::optional<ExamRecorder::Protocol::Message> &reply);

    const QString m_recorder;
    const ExamClock &m_clock;
    QProcess m_process;
    ExamRecorder::Protocol::LineBuffer m_replies{ExamRecorder::Protocol::MaxReplySize};

    Stage m_stage = Stage::SignIn;
    int m_questionCount = 0;
    int m_currentQuestion = 0;
    ExamData::QuestionRecord m_question;
    int m_correctAnswer = 0;
    int m_wrongCount = 0;
    // As in ExamSession, on the window's clock, set from the recorder's times where it gives them.
    std::int32_t m_timingStart = 0;
    std::int32_t m_timeTaken = 0;
    std::optional<QString> m_lost;
};
