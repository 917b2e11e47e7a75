#include "DataFolder.h"
#include "ExamWindow.h"
#include "Messages.h"
#include "SystemClock.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::ProgramFolderIsSafe())
        return EXIT_FAILURE;
    QApplication application(argc, argv);
    MessageBoxes messages(nullptr, QStringLiteral("Questionnaire"));
    const SystemClock clock;
    ExamWindow window(DataFolder::OfThisProgram(messages), clock, messages);
    window.show();
    return application.exec();
}
