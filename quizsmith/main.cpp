#include "CommandLine.h"
#include "DataFolder.h"
#include "EditorWindow.h"
#include "FileChooser.h"
#include "Messages.h"
#include "ProgramIdentity.h"
#include "QuestionsMenu.h"
#include "QuizsmithCommandLine.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::ProgramFolderIsSafe())
        return EXIT_FAILURE;
    const ProgramMode mode = ModeOf(argc);
    const auto application = MakeApplication(mode, argc, argv);
    if (mode == ProgramMode::CommandLine)
        return RunQuizsmithCommandLine(CommandLineDataFolder());
    IdentifyProgram(QStringLiteral("Quizsmith"), QStringLiteral("exam-suite-quizsmith"));
    MessageBoxes messages(nullptr, QStringLiteral("Quizsmith"));
    const QString dataFolder = DataFolder::OfThisProgram(messages);
    EditorWindow window(dataFolder, messages);
    messages.BelongTo(window);
    FileDialogs files(&window);
    QuestionsMenu menu(window, dataFolder, messages, files);
    window.show();
    return application->exec();
}
