#include "ProgramIdentity.h"

#include <QApplication>
#include <QIcon>

void identifyProgram(const QString &name, const QString &entry)
{
    QCoreApplication::setApplicationName(name);
    QGuiApplication::setDesktopFileName(entry);
    QApplication::setWindowIcon(QIcon(programIconPath(entry)));
}

QString programIconPath(const QString &entry)
{
    return QStringLiteral(":/icons/%1.svg").arg(entry);
}
