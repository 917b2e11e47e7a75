#include "CommandLine.h"
#include "FileChooser.h"
#include "Messages.h"
#include "ResultorCommandLine.h"
#include "ResultsMenu.h"
#include "ResultsWindow.h"

int main(int argc, char *argv[])
{
    const ProgramMode mode = ModeOf(argc);
    const auto application = MakeApplication(mode, argc, argv);
    const QString dataFolder = QCoreApplication::applicationDirPath();
    if (mode == ProgramMode::CommandLine)
        return RunResultorCommandLine(dataFolder);
    MessageBoxes messages(nullptr, QStringLiteral("Resultor"));
    ResultsWindow window(dataFolder, messages);
    FileDialogs files(&window);
    ResultsMenu menu(window, dataFolder, messages, files);
    window.show();
    return application->exec();
}
