#include "EditorWindow.h"
#include "DataFolder.h"
#include "Messages.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::ProgramFolderIsSafe())
        return EXIT_FAILURE;
    QApplication application(argc, argv);
    MessageBoxes messages(nullptr, QStringLiteral("Quizsmith"));
    EditorWindow window(DataFolder::OfThisProgram(messages), messages);
    window.show();
    return application.exec();
}
