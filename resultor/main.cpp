#include "Messages.h"
#include "PaintingLockWait.h"
#include "ProgramIdentity.h"
#include "ResultsWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PaintWhileWaitingForLocks();
    IdentifyProgram(QStringLiteral("Resultor"), QStringLiteral("exam-suite-resultor"));
    MessageBoxes messages(nullptr, QStringLiteral("Resultor"));
    ResultsWindow window(QCoreApplication::applicationDirPath(), messages);
    messages.BelongTo(window);
    window.show();
    return app.exec();
}
