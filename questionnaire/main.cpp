#include "ExamWindow.h"
#include "Messages.h"
#include "PaintingLockWait.h"
#include "ProgramIdentity.h"
#include "SystemClock.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    PaintWhileWaitingForLocks();
    IdentifyProgram(QStringLiteral("Questionnaire"), QStringLiteral("exam-suite-questionnaire"));
    MessageBoxes messages(nullptr, QStringLiteral("Questionnaire"));
    const SystemClock clock;
    ExamWindow window(QCoreApplication::applicationDirPath(), clock, messages);
    messages.BelongTo(window);
    window.show();
    return application.exec();
}
