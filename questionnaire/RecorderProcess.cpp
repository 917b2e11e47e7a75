#include "RecorderProcess.h"

namespace Protocol = ExamRecorder::Protocol;

namespace {

// Longer than any append waits for the results file's lock.
constexpr int ReplyWait = 120'000;

} // namespace

RecorderProcess::RecorderProcess(QString recorder)
    : m_recorder(std::move(recorder))
{
}

RecorderProcess::~RecorderProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(ReplyWait))
        m_process.kill();
}

std::optional<QString> RecorderProcess::start()
{
    if (m_process.state() == QProcess::Running)
        return std::nullopt;
    m_replies = Protocol::LineBuffer(Protocol::MaxReplySize);
    // The recorder takes nothing from its caller but the requests.
    m_process.setProcessEnvironment(QProcessEnvironment());
    m_process.start(m_recorder, {});
    if (m_process.waitForStarted())
        return std::nullopt;
    return QStringLiteral("the exam recorder %1 could not be started: %2")
        .arg(m_recorder, m_process.errorString());
}

// A recorder that says too much or nothing in time is given up: its input ends, so it keeps the
// sitting and ends.
std::optional<Protocol::Message> RecorderProcess::ask(const Protocol::Message &request)
{
    const std::string line = Protocol::encode(request);
    if (m_process.write(line.data(), qint64(line.size())) != qint64(line.size()))
        return std::nullopt;
    std::string reply;
    for (;;) {
        switch (m_replies.take(reply)) {
        case Protocol::LineBuffer::Outcome::Line:
            return Protocol::decode(reply);
        case Protocol::LineBuffer::Outcome::TooLong:
            close();
            return std::nullopt;
        case Protocol::LineBuffer::Outcome::NeedMore:
            break;
        }
        if (!m_process.waitForReadyRead(ReplyWait)) {
            close();
            return std::nullopt;
        }
        m_replies.append(m_process.readAllStandardOutput().toStdString());
    }
}

QString RecorderProcess::endedText()
{
    m_process.waitForFinished(ReplyWait);
    const QString said = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
    return said.isEmpty() ? QStringLiteral("The exam recorder %1 ended without an answer.").arg(m_recorder)
                          : said;
}

void RecorderProcess::close()
{
    m_process.closeWriteChannel();
}
