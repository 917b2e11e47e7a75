/*
 * Starts the results program, which either carries out a command line and exits with its result,
 * or shows the results window with its menu and runs the event loop.
 */
#include "CommandLine.h"
#include "DataFolder.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "PaintingLockWait.h"
#include "PeriodChooser.h"
#include "PrinterChooser.h"
#include "ProgramIdentity.h"
#include "ResultorCommandLine.h"
#include "ResultsMenu.h"
#include "ResultsWindow.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    // Checked before anything else, so that a refused folder ends the program before the
    // application object is made.
    if (!DataFolder::programFolderIsSafe())
        return EXIT_FAILURE;
    const ProgramMode mode = resultorMode(argc, argv);
    const auto application = makeApplication(mode, argc, argv);
    if (mode != ProgramMode::Window)
        return runResultorCommandLine(commandLineDataFolder());
    paintWhileWaitingForLocks();
    identifyProgram(QStringLiteral("Resultor"), QStringLiteral("exam-suite-resultor"));
    MessageBoxes messages(nullptr, QStringLiteral("Resultor"));
    const ExamData::DataFolderPath dataFolder = DataFolder::ofThisProgram(messages);
    ResultsWindow window(dataFolder, messages);
    // The window needs `messages` when it is constructed, so the message boxes get their window
    // only afterwards.
    messages.belongTo(window);
    FileDialogs files(&window);
    PeriodDialogs periods(&window);
    PrintDialogs printers(&window);
    ResultsMenu menu(window, *window.menuBar(), dataFolder, messages, {files, periods, printers});
    window.show();
    return application->exec();
}
