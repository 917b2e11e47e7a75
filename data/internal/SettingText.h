#pragma once

#include <cstddef>
#include <string>

namespace ExamData::Detail {

// Longer than any path the system takes.
inline constexpr std::size_t MaxSettingSize = 4096;

// The folder that the data-folder setting's text names (one line, the folder's absolute path: on
// Windows a drive's, C:\Exams, or a shared one, \\server\exams), or empty with `problem`
// saying why it names none.
std::string settingFolder(std::string text, std::string &problem);

} // namespace ExamData::Detail
