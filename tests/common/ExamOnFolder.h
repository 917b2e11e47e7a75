#pragma once

#include "DataFolderPath.h"
#include "ExamSession.h"

#include <memory>

// An exam that the window runs itself on the data folder, as Questionnaire does where the
// installation names no exam recorder.
inline std::unique_ptr<ExamFlow> examOnFolder(const ExamData::DataFolderPath &folder, const ExamClock &clock)
{
    return std::make_unique<ExamSession>(folder, clock);
}
