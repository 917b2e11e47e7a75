#include "DataFolder.h"
#include "ExamWindow.h"
#include "MessageBoxes.h"
#include "PaintingLockWait.h"
#include "ProgramIdentity.h"
#include "SystemClock.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::programFolderIsSafe())
        return EXIT_FAILURE;
    QApplication application(argc, argv);
    paintWhileWaitingForLocks();
    identifyProgram(QStringLiteral("Questionnaire"), QStringLiteral("exam-suite-questionnaire"));
    MessageBoxes messages(nullptr, QStringLiteral("Questionnaire"));
    const SystemClock clock;
    ExamWindow window(DataFolder::ofThisProgram(messages), clock, messages);
    messages.belongTo(window);
    window.show();
    return application.exec();
}
