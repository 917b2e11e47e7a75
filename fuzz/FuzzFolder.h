#pragma once

#include "DataFolderPath.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Scratch folders of one fuzzing process: made once under the system's temporary directory and
// emptied before every input, so each input starts from a folder holding only what it writes.
namespace FuzzFolder {

void writeFile(const ExamData::DataFolderPath &folder, const char *fileName, std::string_view bytes);

// The file's bytes; false when it does not exist.
bool readFile(const ExamData::DataFolderPath &folder, const char *fileName, std::string &bytes);

bool exists(const ExamData::DataFolderPath &folder, const char *fileName);

// The folder `name`, emptied.
const ExamData::DataFolderPath &empty(const char *name);

// The input folder, holding nothing but the input as the file `fileName`.
const ExamData::DataFolderPath &input(const char *fileName, std::string_view bytes);

// The input as a string, for comparisons.
inline std::string_view bytes(const std::uint8_t *data, std::size_t size)
{
    return {reinterpret_cast<const char *>(data), size};
}

// Stops the run as a finding: libFuzzer keeps the input as a crash file.
[[noreturn]] void fail(const char *what);

} // namespace FuzzFolder
