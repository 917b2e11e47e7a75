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
    // With no painting option the loop is skipped; an empty option would otherwise match an empty
    // argument or one that starts with "=".
    for (int index = 1; index < argc && !paintingOption.empty(); ++index) {
        const std::string_view argument(argv[index]);
        // "--report" and "--report=x" match, while "--reporter" does not, as its rest "er" does
        // not start with "=".
        if (argument == paintingOption
            || (argument.starts_with(paintingOption)
                && argument.substr(paintingOption.size()).starts_with('=')))
            return ProgramMode::PaintingCommandLine;
    }
    return ProgramMode::CommandLine;
}

namespace {

// The handler that was in place before the filter, which passes on to it whatever it does not
// drop.
QtMessageHandler unfilteredMessages = nullptr;

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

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
    // Has to come before the QGuiApplication, which chooses its platform while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    unfilteredMessages = qInstallMessageHandler(withoutRuntimeFolderNotice);
    auto application = std::make_unique<QGuiApplication>(argc, argv);
    // The filter covers the construction only; later messages go straight to the earlier handler.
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

namespace {

// --version, then --help, as QCommandLineParser::process takes them. --help-all, which Qt adds
// beside --help, answers as --help: the options of Qt's own that it would add serve no command of
// the programs.
void answerBuiltInOption(const QCommandLineParser &parser, const QCommandLineOption &help,
                         const QCommandLineOption &version)
{
    if (parser.isSet(version)) {
        print(stdout, QCoreApplication::applicationName() + QLatin1Char(' ')
                          + QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        std::exit(0);
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        print(stdout, parser.helpText());
        std::exit(0);
    }
}

} // namespace

// QCommandLineParser::process would answer --help, --version and a refused argument in a message
// box on Windows wherever the program has no console, as under a scheduled task, and the box
// would wait there for a click; the text goes to the standard streams instead, which lose it
// where there are none.
void parseArguments(QCommandLineParser &parser)
{
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(QCoreApplication::arguments())) {
        printReason(parser.errorText());
        std::exit(1);
    }
    answerBuiltInOption(parser, help, version);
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
    // A lone "--" gets here, for instance, as it parses without leaving an option or an argument.
    printReason(QStringLiteral("no arguments are taken but --help and --version"));
    return 1;
}

void printReason(const QString &reason)
{
    print(stderr, QCoreApplication::applicationName() + QStringLiteral(": ") + reason + QLatin1Char('\n'));
}

ExamData::DataFolderPath commandLineDataFolder()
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

int runCommand(const ExamData::DataFolderPath &folder, const char *fileName,
               const std::function<void()> &work)
{
    const std::optional<QString> failure = failureText(folder, fileName, work);
    if (!failure)
        return 0;
    printReason(*failure);
    return 1;
}

bool commandGiven(const QCommandLineParser &parser, const QList<QCommandLineOption> &commands)
{
    QStringList names;
    for (const QCommandLineOption &command : commands) {
        if (parser.isSet(command))
            return true;
        names << QStringLiteral("--") + command.names().constFirst();
    }
    const QString last = names.takeLast();
    const QString choices =
        names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
    printReason(QStringLiteral("nothing to do: give %1 (see --help)").arg(choices));
    return false;
}
