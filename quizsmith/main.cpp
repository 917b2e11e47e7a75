#include "CommandLine.h"
#include "EditorWindow.h"
#include "FileChooser.h"
#include "Messages.h"
#include "QuestionsMenu.h"
#include "QuizsmithCommandLine.h"

int main(int argc, char *argv[])
{
    const ProgramMode mode = ModeOf(argc);
    const auto application = MakeApplication(mode, argc, argv);
    const QString dataFolder = QCoreApplication::applicationDirPath();
    if (mode == ProgramMode::CommandLine)
        return RunQuizsmithCommandLine(dataFolder);
    MessageBoxes messages(nullptr, QStringLiteral("Quizsmith"));
    EditorWindow window(dataFolder, messages);
    FileDialogs files(&window);
    QuestionsMenu menu(window, messages, files);
    window.show();
    return application->exec();
}
