/*
 * Starts the exam program: it checks the program's folder, works out the mode, and then either
 * answers help and version requests or opens the exam window and runs the event loop. Which kind
 * of exam the window gets is settled once, at the start.
 */
#include "CommandLine.h"
#include "DataFolder.h"
#include "ExamSession.h"
#include "ExamWindow.h"
#include "MessageBoxes.h"
#include "PaintingLockWait.h"
#include "ProgramIdentity.h"
#include "RecorderSession.h"
#include "SystemClock.h"

#include <cstdlib>
#include <memory>

namespace {

// Run by the exam recorder where the installation says so, else by the program on its data folder.
std::unique_ptr<ExamFlow> newExam(const ExamClock &clock, Messages &messages)
{
    if (const std::optional<QString> recorder =
            DataFolder::examRecorder(QCoreApplication::applicationDirPath()))
        return std::make_unique<RecorderSession>(*recorder, clock);
    return std::make_unique<ExamSession>(DataFolder::ofThisProgram(messages), clock);
}

} // namespace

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
    // Creating the exam may already need messages, before there is a window, so they start without
    // a parent and are given the window afterwards.
    MessageBoxes messages(nullptr, QStringLiteral("Questionnaire"));
    // Declared before the window so that it outlives it: the exam keeps a reference to this clock.
    const SystemClock clock;
    ExamWindow window(newExam(clock, messages), clock, messages);
    messages.belongTo(window);
    window.show();
    return application->exec();
}
