#pragma once

#include "TestFolder.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// A data folder holding a copy of one program, which takes its data from the folder it runs in.
class SuiteFolder : public TestFolder {
public:
    explicit SuiteFolder(const QString &program)
        : m_program(filePath(QFileInfo(program).fileName()))
    {
        if (!QFile::copy(program, m_program))
            qFatal("the program cannot be copied into a test folder");
    }

    struct Run {
        int status = -1;
        QByteArray output;
        QByteArray errors;
    };

    // Runs the program in the folder, with these arguments and no display; `locale` (such as
    // "en_US.UTF-8") replaces the locale of the test's environment, and `input` is all its
    // standard input.
    Run start(const QStringList &arguments, const QString &locale = {}, const QByteArray &input = {}) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!locale.isEmpty())
            environment.insert(QStringLiteral("LC_ALL"), locale);
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(path());
        process.start(m_program, arguments);
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
            qFatal("the program did not finish");
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput(), process.readAllStandardError()};
    }

private:
    const QString m_program;
};

// The last line of a program's standard error: its one-line reason.
inline QString lastErrorLine(const QByteArray &errors)
{
    const QStringList lines = QString::fromUtf8(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}
