/*
 * Runs an operation on a data file and turns a library error or lack of memory into a call of
 * failed and the result false; other exceptions pass through.
 */
#include "DataFileCall.h"

#include <new>

bool callDataFile(const std::string &folder, const char *fileName, const std::function<void()> &operation,
                  const std::function<void(const ExamData::DataFileError &)> &failed)
{
    try {
        operation();
        return true;
    } catch (const ExamData::DataFileError &error) {
        failed(error);
    } catch (const std::bad_alloc &) {
        failed(ExamData::OutOfMemoryError(folder, fileName));
    }
    return false;
}
