#include "EditorWindow.h"
#include "DataFolder.h"
#include "Messages.h"
#include "ProgramIdentity.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::ProgramFolderIsSafe())
        return EXIT_FAILURE;
    QApplication application(argc, argv);
    IdentifyProgram(QStringLiteral("Quizsmith"), QStringLiteral("exam-suite-quizsmith"));
    MessageBoxes messages(nullptr, QStringLiteral("Quizsmith"));
    EditorWindow window(DataFolder::OfThisProgram(messages), messages);
    messages.BelongTo(window);
    window.show();
    return application.exec();
}
