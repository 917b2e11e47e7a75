#include "CommandLine.h"

#include "DataFolder.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstdlib>

ProgramMode modeOf(int argc, char **argv, std::string_view paintingOption)
{
    if (argc <= 1)
        return ProgramMode::Window;
    for (int index = 1; index < argc && !paintingOption.empty(); ++index) {
        const std::string_view argument(argv[index]);
        if (argument == paintingOption
            || (argument.starts_with(paintingOption)
                && argument.substr(paintingOption.size()).starts_with('=')))
            return ProgramMode::PaintingCommandLine;
    }
    return ProgramMode::CommandLine;
}

namespace {

QtMessageHandler unfilteredMessages = nullptr;

// Qt says so when the session names no runtime folder, as under cron or a bare root shell, and
// uses one of its own; a command that only writes a file has no use for it.
void withoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    unfilteredMessages(type, context, message);
}

std::unique_ptr<QCoreApplication> makeOffscreenApplication(int &argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    unfilteredMessages = qInstallMessageHandler(withoutRuntimeFolderNotice);
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(unfilteredMessages);
    return application;
}

} // namespace

std::unique_ptr<QCoreApplication> makeApplication(ProgramMode mode, int &argc, char **argv)
{
    QCoreApplication::setApplicationVersion(QStringLiteral(EXAM_SUITE_VERSION));
    switch (mode) {
    case ProgramMode::Window:
        return std::make_unique<QApplication>(argc, argv);
    case ProgramMode::CommandLine:
        return std::make_unique<QCoreApplication>(argc, argv);
    case ProgramMode::PaintingCommandLine:
        return makeOffscreenApplication(argc, argv);
    }
    Q_UNREACHABLE();
    return nullptr;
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

int runHelpAndVersionOnly(const QString &description)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parseArguments(parser);
    printReason(QStringLiteral("no arguments are taken but --help and --version"));
    return 1;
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
    if (!choice.unreachable.isEmpty()) {
        printReason(DataFolder::unreachableReason(programFolder, choice));
        std::exit(1);
    }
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
