#pragma once

#include <QObject>

class EditorWindow;

// The editor keeps its edits when the session ends. At the session manager's request to save, the
// bank is saved as closing the window saves it: where the session manager lets the program ask,
// with the questions that closing asks (and the logout is cancelled when the author keeps
// editing), and otherwise decided without asking. SIGTERM and SIGHUP, which end the program where
// no session manager asks first, save it without asking, and the program ends.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    explicit SessionEnd(EditorWindow &window);

    // The save at the end of the session, asking the author only when `mayAsk`; false when the
    // author keeps editing, so that the session should not end. What was decided without asking is
    // said on standard error.
    bool save(bool mayAsk);

private:
    void saveAndEnd();

    EditorWindow &m_window;
};
