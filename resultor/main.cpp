#include "DataFolder.h"
#include "Messages.h"
#include "PaintingLockWait.h"
#include "ProgramIdentity.h"
#include "ResultsWindow.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::ProgramFolderIsSafe())
        return EXIT_FAILURE;
    QApplication app(argc, argv);
    PaintWhileWaitingForLocks();
    IdentifyProgram(QStringLiteral("Resultor"), QStringLiteral("exam-suite-resultor"));
    MessageBoxes messages(nullptr, QStringLiteral("Resultor"));
    ResultsWindow window(DataFolder::OfThisProgram(messages), messages);
    messages.BelongTo(window);
    window.show();
    return app.exec();
}
