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
    // The build chooses the format: Qt for Windows is built without SVG, and there the icons are
    // rendered at build time.
    return QStringLiteral(":/icons/%1." EXAM_ICON_FORMAT).arg(entry);
}
