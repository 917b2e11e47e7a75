/*
 * Keeps one hook for the whole process.
 */
#include "FileSteps.h"
#include "FileStepsHook.h"

#include <utility>

namespace ExamData::FileSteps {

namespace {
Hook &installedHook()
{
    static Hook hook;
    return hook;
}
} // namespace

void setHook(Hook hook)
{
    installedHook() = std::move(hook);
}

int ask(Step step, const std::string &path)
{
    const Hook &hook = installedHook();
    // Calling an empty std::function throws, so no hook means 0, "go ahead".
    return hook ? hook(step, path) : 0;
}

} // namespace ExamData::FileSteps
