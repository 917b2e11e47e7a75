#pragma once

#include "DataFolderPath.h"

#include <QString>

#include <exception>
#include <string>

// How a message shows an error of the data files: its sentence as the library words it, which
// names the file and what went wrong.
QString errorText(const std::exception &error);

// The same sentence inside a longer one, without its full stop.
QString errorReason(const std::exception &error);

// The data folder's name, as the file system stores it, for a message.
QString folderText(const ExamData::DataFolderPath &folder);

// The system's reason for the error number, as it words it.
QString systemReason(int error);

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

    enum class Answer { Yes, No, Cancel };

    // A modal question with Yes, No and Cancel, Yes the default; Escape answers Cancel. Where
    // questions cannot be cancelled, it is asked as `ask`.
    virtual Answer askOrCancel(const QString &text);
};
