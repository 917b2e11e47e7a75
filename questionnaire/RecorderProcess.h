#pragma once

#include "RecorderLink.h"

#include <QProcess>

// The exam recorder as a process of its own, spoken to over a pipe, with nothing of this
// program's environment.
class RecorderProcess : public RecorderLink {
public:
    // `recorder`: the path of the exam recorder program.
    explicit RecorderProcess(QString recorder);
    // The recorder is told that the requests have ended, and given the time to keep its sitting.
    ~RecorderProcess() override;

    std::optional<QString> start() override;
    std::optional<ExamRecorder::Protocol::Message>
    ask(const ExamRecorder::Protocol::Message &request) override;
    QString endedText() override;
    void close() override;

private:
    const QString m_recorder;
    QProcess m_process;
    ExamRecorder::Protocol::LineBuffer m_replies{ExamRecorder::Protocol::MaxReplySize};
};
