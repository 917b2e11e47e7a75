#pragma once

#include <QString>

#include <exception>
#include <string>

class QWidget;

// How a message shows an error of the data files: its sentence as the library words it, which
// names the file and what went wrong.
QString ErrorText(const std::exception &error);

// The same sentence inside a longer one, without its full stop.
QString ErrorReason(const std::exception &error);

// A folder's name, as the file system stores it, for a message.
QString FolderText(const std::string &folder);

// How a window talks to the user in message boxes. Windows hold a reference to this interface,
// so that tests can read the messages and answer the questions.
class Messages {
public:
    virtual ~Messages() = default;

    // A modal message with an OK button.
    virtual void Inform(const QString &text) = 0;

    // A modal question with Yes and No, Yes the default; true when the answer is Yes.
    virtual bool Ask(const QString &text) = 0;
};

class QMessageBox;

// Real message boxes: the program's name as title, no icon inside. Once they belong to a window
// they are centred on it, in its font, with its window icon.
class MessageBoxes : public Messages {
public:
    MessageBoxes(QWidget *parent, QString title);

    // The window is made after its messages, which it needs from its first moment on.
    void BelongTo(QWidget &window);

    void Inform(const QString &text) override;
    bool Ask(const QString &text) override;

private:
    int Show(QMessageBox &box) const;

    QWidget *parent_;
    const QString title_;
};
