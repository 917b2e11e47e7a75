#include "DataFolder.h"
#include "ExamWindow.h"
#include "Messages.h"
#include "PaintingLockWait.h"
#include "ProgramIdentity.h"
#include "SystemClock.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::ProgramFolderIsSafe())
        return EXIT_FAILURE;
    QApplication application(argc, argv);
    PaintWhileWaitingForLocks();
    IdentifyProgram(QStringLiteral("Questionnaire"), QStringLiteral("exam-suite-questionnaire"));
    MessageBoxes messages(nullptr, QStringLiteral("Questionnaire"));
    const SystemClock clock;
    ExamWindow window(DataFolder::OfThisProgram(messages), clock, messages);
    messages.BelongTo(window);
    window.show();
    return application.exec();
}
