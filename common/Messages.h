#pragma once

#include <QString>

#include <exception>
#include <string>

class QWidget;

// How a message shows an error of the data files: its sentence as the library words it, which
// names the file and what went wrong.
QString errorText(const std::exception &error);

// The same sentence inside a longer one, without its full stop.
QString errorReason(const std::exception &error);

// A folder's name, as the file system stores it, for a message.
QString folderText(const std::string &folder);

// How a window talks to the user in message boxes. Windows hold a reference to this interface,
// so that tests can read the messages and answer the questions.
class Messages {
public:
    virtual ~Messages() = default;

    // A modal message with an OK button.
    virtual void inform(const QString &text) = 0;

    // A modal question with Yes and No, Yes the default; true when the answer is Yes.
    virtual bool ask(const QString &text) = 0;

    // The same question about `subject`, which the box shows below it.
    virtual bool askAbout(const QString &question, const QString &subject);
};

class QMessageBox;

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

private:
    int show(QMessageBox &box) const;

    QWidget *m_parent;
    const QString m_title;
};
