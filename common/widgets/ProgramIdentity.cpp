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
#ifdef Q_OS_WIN
    // Qt for Windows is built without SVG: the icons are rendered at build time.
    return QStringLiteral(":/icons/%1.png").arg(entry);
#else
    return QStringLiteral(":/icons/%1.svg").arg(entry);
#endif
}
