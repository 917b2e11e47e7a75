#pragma once

#include "DataFileError.h"
#include "DataFolderPath.h"

#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

// The one funnel of the programs' failures into what the user is told.

// A reason to stop a command line, one line for standard error.
class CommandLineError : public std::runtime_error {
public:
    explicit CommandLineError(const QString &reason);
};

// Runs `operation` on one data file. A failure of the library, and running out of memory while
// the file is worked on (as an OutOfMemoryError about that file), goes to `failed` rather than on
// up to the caller. True when the operation ran through.
bool callDataFile(const ExamData::DataFolderPath &folder, const char *fileName,
                  const std::function<void()> &operation,
                  const std::function<void(const ExamData::DataFileError &)> &failed);

// Runs `work` of a menu or a command line on data file `fileName` in `folder` and on files the
// user names: the message of its failure (of the data files, running out of memory, a user's
// file or the command line), or nothing when it ran through.
std::optional<QString> failureText(const ExamData::DataFolderPath &folder, const char *fileName,
                                   const std::function<void()> &work);
