/*
 * Gives the application its name, desktop entry and window icon; an entry "exam" takes its icon
 * from ":/icons/exam.svg".
 */
#include "ProgramIdentity.h"

#include <QApplication>
#include <QIcon>

void IdentifyProgram(const QString &name, const QString &entry)
{
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(entry);
    QApplication::setWindowIcon(QIcon(ProgramIconPath(entry)));
}

QString ProgramIconPath(const QString &entry)
{
    return QStringLiteral(":/icons/%1.svg").arg(entry);
}
