#pragma once

#include <QObject>

#include <memory>

// SIGTERM and SIGHUP, with which the end of a session or of its terminal ends a program, as a Qt
// signal in the event loop instead of the end. The system's handler only writes the signal's
// number to a socket, which the loop reads; everything else happens there. One at a time in a
// program; the handlers that were there before come back when it goes. Windows has neither
// signal (the end of its session reaches Qt's session management), so there it never signals.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    struct Platform;
    const std::unique_ptr<Platform> m_platform;
};
