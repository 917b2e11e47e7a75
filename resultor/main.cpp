#include "CommandLine.h"
#include "DataFolder.h"
#include "FileChooser.h"
#include "Messages.h"
#include "PaintingLockWait.h"
#include "ProgramIdentity.h"
#include "ResultorCommandLine.h"
#include "ResultsMenu.h"
#include "ResultsWindow.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::ProgramFolderIsSafe())
        return EXIT_FAILURE;
    const ProgramMode mode = ModeOf(argc);
    const auto application = MakeApplication(mode, argc, argv);
    if (mode == ProgramMode::CommandLine)
        return RunResultorCommandLine(CommandLineDataFolder());
    PaintWhileWaitingForLocks();
    IdentifyProgram(QStringLiteral("Resultor"), QStringLiteral("exam-suite-resultor"));
    MessageBoxes messages(nullptr, QStringLiteral("Resultor"));
    const QString dataFolder = DataFolder::OfThisProgram(messages);
    ResultsWindow window(dataFolder, messages);
    messages.BelongTo(window);
    FileDialogs files(&window);
    ResultsMenu menu(window, dataFolder, messages, files);
    window.show();
    return application->exec();
}
