#include "FileSteps.h"
#include "FileStepsHook.h"

#include <utility>

namespace ExamData::FileSteps {

namespace {
Hook &InstalledHook()
{
    static Hook hook;
    return hook;
}
} // namespace

void SetHook(Hook hook)
{
    InstalledHook() = std::move(hook);
}

int Ask(Step step, const std::string &path)
{
    const Hook &hook = InstalledHook();
    return hook ? hook(step, path) : 0;
}

} // namespace ExamData::FileSteps
