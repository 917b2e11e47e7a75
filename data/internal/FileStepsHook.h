#pragma once

#include "FileSteps.h"

#include <string>

// The file layer's side of the test seam: asks the installed hook whether a step may run.
namespace ExamData::FileSteps {

// 0 when the step may run, otherwise the errno with which it fails.
int ask(Step step, const std::string &path);

} // namespace ExamData::FileSteps
