#include "Messages.h"
#include "PaintingLockWait.h"
#include "ResultsWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    PaintWhileWaitingForLocks();
    MessageBoxes messages(nullptr, QStringLiteral("Resultor"));
    ResultsWindow window(QCoreApplication::applicationDirPath(), messages);
    window.show();
    return app.exec();
}
