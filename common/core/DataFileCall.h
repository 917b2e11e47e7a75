#pragma once

#include "DataFileError.h"

#include <functional>
#include <string>

// The one way the programs call the data files. A failure of the library, and running out of
// memory while a file is worked on (as an OutOfMemoryError about that file), goes to `failed`
// rather than on up to the caller. True when the operation ran through.
bool callDataFile(const std::string &folder, const char *fileName, const std::function<void()> &operation,
                  const std::function<void(const ExamData::DataFileError &)> &failed);
