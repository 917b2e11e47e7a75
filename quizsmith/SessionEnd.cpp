/*
 * Saves the bank when the session or the process is told to end: a session manager's request may
 * ask the author, while a termination signal saves unasked and then leaves the event loop.
 */
#include "SessionEnd.h"

#include "CommandLine.h"
#include "EditorWindow.h"
#include "TerminationSignals.h"

#include <QGuiApplication>
#include <QSessionManager>

SessionEnd::SessionEnd(EditorWindow &window)
    : QObject(&window)
    , m_window(window)
{
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        // Without interaction save() returns true, so cancel() is reached only after the author
        // was asked.
        const bool mayAsk = manager.allowsInteraction();
        if (!save(mayAsk))
            manager.cancel();
        else if (mayAsk)
            manager.release();
    });
    connect(new TerminationSignals(this), &TerminationSignals::received, this, &SessionEnd::saveAndEnd);
}

bool SessionEnd::save(bool mayAsk)
{
    if (mayAsk)
        return m_window.finish();
    for (const QString &line : m_window.finishUnattended())
        printReason(line);
    return true;
}

// The window stays as it is: closing it would save a second time, and could ask.
void SessionEnd::saveAndEnd()
{
    save(false);
    QCoreApplication::exit(0);
}
