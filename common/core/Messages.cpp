/*
 * Message defaults that rest on the virtual ask, and the conversions of errors, folders and error
 * numbers to text.
 */
#include "Messages.h"

#include <cstring>

bool Messages::askAbout(const QString &question, const QString &subject)
{
    return ask(question + QStringLiteral("\n\n") + subject);
}

Messages::Answer Messages::askOrCancel(const QString &text)
{
    // Never gives Cancel, so a caller cannot tell it from No here.
    return ask(text) ? Answer::Yes : Answer::No;
}

QString errorText(const std::exception &error)
{
    return QString::fromStdString(error.what());
}

QString errorReason(const std::exception &error)
{
    QString reason = errorText(error);
    if (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason;
}

QString folderText(const ExamData::DataFolderPath &folder)
{
    // The paths of the file layer are UTF-8 on both systems (see DataFolder::fromText).
    return QString::fromStdString(folder.native());
}

QString systemReason(int error)
{
    // Decoded as the locale's encoding, unlike the UTF-8 of what().
    return QString::fromLocal8Bit(std::strerror(error));
}
