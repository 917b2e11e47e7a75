#include "CommandLine.h"

#include "DataFolder.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

ProgramMode modeOf(int argc)
{
    return argc > 1 ? ProgramMode::CommandLine : ProgramMode::Window;
}

std::unique_ptr<QCoreApplication> makeApplication(ProgramMode mode, int &argc, char **argv)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(EXAM_SUITE_VERSION));
    if (mode == ProgramMode::Window)
        return std::make_unique<QApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}

void parseArguments(QCommandLineParser &parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    parser.process(QCoreApplication::arguments());
    const QStringList extra = parser.positionalArguments();
    if (!extra.isEmpty()) {
        printReason(QStringLiteral("unexpected argument '%1' (see --help)").arg(extra.first()));
        std::exit(1);
    }
}

void printReason(const QString &reason)
{
    const QByteArray line =
        (QCoreApplication::applicationName() + QStringLiteral(": ") + reason).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
}

QString commandLineDataFolder()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const DataFolder::Choice choice = DataFolder::resolve(programFolder);
    if (!choice.problem.isEmpty())
        printReason(
            QStringLiteral("the setting %1/%2 is not used, because %3; the data files beside the programs "
                           "are used")
                .arg(programFolder, QLatin1String(DataFolder::SettingFileName), choice.problem));
    return choice.folder;
}

int runCommand(const std::string &folder, const char *fileName, const std::function<void()> &work)
{
    const std::optional<QString> failure = failureText(folder, fileName, work);
    if (!failure)
        return 0;
    printReason(*failure);
    return 1;
}
