/*
 * Turns exceptions from file work into a callback or a text. failureText runs its work through
 * callDataFile, which takes the library's errors and exhausted memory, and catches the two
 * remaining kinds itself; other exceptions go on to the caller.
 */
#include "Failures.h"

#include "Messages.h"
#include "UserFile.h"

#include <new>

CommandLineError::CommandLineError(const QString &reason)
    : std::runtime_error(reason.toStdString())
{
}

bool callDataFile(const ExamData::DataFolderPath &folder, const char *fileName,
                  const std::function<void()> &operation,
                  const std::function<void(const ExamData::DataFileError &)> &failed)
{
    try {
        operation();
        return true;
    } catch (const ExamData::DataFileError &error) {
        failed(error);
    } catch (const std::bad_alloc &) {
        // bad_alloc names no file, so it is rewrapped to give `failed` one type to handle.
        failed(ExamData::OutOfMemoryError(folder, fileName));
    }
    return false;
}

std::optional<QString> failureText(const ExamData::DataFolderPath &folder, const char *fileName,
                                   const std::function<void()> &work)
{
    std::optional<QString> text;
    const auto told = [&text](const std::exception &error) { text = errorText(error); };
    try {
        callDataFile(folder, fileName, work, told);
    } catch (const UserFileError &error) {
        told(error);
    } catch (const CommandLineError &error) {
        told(error);
    }
    return text;
}
