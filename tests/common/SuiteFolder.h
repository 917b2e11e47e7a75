#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A data folder holding a copy of one program, which takes its data from the folder it runs in.
class SuiteFolder {
public:
    explicit SuiteFolder(const QString &program)
        : Program(dir.filePath(QFileInfo(program).fileName()))
    {
        if (!QFile::copy(program, Program))
            qFatal("the program cannot be copied into a test folder");
    }

    QString Path() const { return dir.path(); }
    QString FilePath(const QString &name) const { return dir.filePath(name); }
    std::string NativePath() const { return QFile::encodeName(dir.path()).toStdString(); }

    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QByteArray Read(const QString &name) const
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    struct Run {
        int Status = -1;
        QByteArray Output;
        QByteArray Errors;
    };

    // Runs the program in the folder, with these arguments and no display.
    Run Start(const QStringList &arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(Program, arguments);
        if (!process.waitForFinished(60000))
            qFatal("the program did not finish");
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
                process.readAllStandardError()};
    }

private:
    QTemporaryDir dir;
    const QString Program;
};

// The last line of a program's standard error: its one-line reason.
inline QString Reason(const QByteArray &errors)
{
    const QStringList lines = QString::fromUtf8(errors).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}
