/*
 * Runs either as a command line program, which returns before any window exists, or as the editor
 * window with its menu and session handling, whose event loop gives the exit status.
 */
#include "CommandLine.h"
#include "DataFolder.h"
#include "EditorWindow.h"
#include "FileChooser.h"
#include "MessageBoxes.h"
#include "ProgramIdentity.h"
#include "QuestionsMenu.h"
#include "QuizsmithCommandLine.h"
#include "SessionEnd.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::programFolderIsSafe())
        return EXIT_FAILURE;
    const ProgramMode mode = modeOf(argc, argv);
    const auto application = makeApplication(mode, argc, argv);
    if (mode != ProgramMode::Window)
        return runQuizsmithCommandLine(commandLineDataFolder());
    identifyProgram(QStringLiteral("Quizsmith"), QStringLiteral("exam-suite-quizsmith"));
    MessageBoxes messages(nullptr, QStringLiteral("Quizsmith"));
    const ExamData::DataFolderPath dataFolder = DataFolder::ofThisProgram(messages);
    EditorWindow window(dataFolder, messages);
    messages.belongTo(window);
    FileDialogs files(&window);
    QuestionsMenu menu(window, dataFolder, messages, files);
    // Declared after the window, so that it is destroyed before the window it refers to.
    SessionEnd sessionEnd(window);
    window.show();
    return application->exec();
}
