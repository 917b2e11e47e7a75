#include "ExamWindow.h"
#include "Messages.h"
#include "PaintingLockWait.h"
#include "SystemClock.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    PaintWhileWaitingForLocks();
    MessageBoxes messages(nullptr, QStringLiteral("Questionnaire"));
    const SystemClock clock;
    ExamWindow window(QCoreApplication::applicationDirPath(), clock, messages);
    window.show();
    return application.exec();
}
