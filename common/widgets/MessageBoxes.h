#pragma once

#include "Messages.h"

#include <QString>

class QMessageBox;
class QWidget;

// Real message boxes: the program's name as title, no icon inside. Once they belong to a window
// they are centred on it, in its font, with its window icon.
class MessageBoxes : public Messages {
public:
    MessageBoxes(QWidget *parent, QString title);

    // The window is made after its messages, which it needs from its first moment on.
    void belongTo(QWidget &window);

    void inform(const QString &text) override;
    bool ask(const QString &text) override;
    bool askAbout(const QString &question, const QString &subject) override;
    Answer askOrCancel(const QString &text) override;

private:
    int show(QMessageBox &box) const;

    QWidget *m_parent;
    const QString m_title;
};
