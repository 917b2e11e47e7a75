#include "CommandLine.h"
#include "DataFolder.h"
#include "ExamWindow.h"
#include "MessageBoxes.h"
#include "PaintingLockWait.h"
#include "ProgramIdentity.h"
#include "SystemClock.h"

#include <cstdlib>

int main(int argc, char *argv[])
{
    if (!DataFolder::programFolderIsSafe())
        return EXIT_FAILURE;
    const ProgramMode mode = modeOf(argc, argv);
    const auto application = makeApplication(mode, argc, argv);
    if (mode != ProgramMode::Window)
        return runHelpAndVersionOnly(
            QStringLiteral("Takes one exam in its window: the sign-in, every question of the bank and "
                           "the summary, whose result it records. Started without arguments."));
    paintWhileWaitingForLocks();
    identifyProgram(QStringLiteral("Questionnaire"), QStringLiteral("exam-suite-questionnaire"));
    MessageBoxes messages(nullptr, QStringLiteral("Questionnaire"));
    const SystemClock clock;
    ExamWindow window(DataFolder::ofThisProgram(messages), clock, messages);
    messages.belongTo(window);
    window.show();
    return application->exec();
}
