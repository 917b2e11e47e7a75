/*
 * Turns the raw text of a setting into one folder path, taking off a single line end before it
 * refuses leftover line breaks and relative paths.
 */
#include "SettingText.h"

namespace ExamData::Detail {

namespace {

#ifdef _WIN32
constexpr bool WindowsSystem = true;
#else
constexpr bool WindowsSystem = false;
#endif

bool isAbsolute(const std::string &path)
{
    if constexpr (WindowsSystem) {
        // The slash is required: "C:\" passes, while "C:" and "C:exams" depend on the drive's
        // current folder.
        const bool drive = path.size() > 2 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
        return drive || path.starts_with("\\\\") || path.starts_with("//");
    }
    return path.starts_with('/');
}

} // namespace

std::string settingFolder(std::string text, std::string &problem)
{
    if (text.ends_with('\n'))
        text.pop_back();
    if (WindowsSystem && text.ends_with('\r'))
        text.pop_back(); // the line end of Notepad and of the installer's echo
    if (text.find('\n') != std::string::npos || text.find('\0') != std::string::npos) {
        problem = "it must hold one line, the path of the folder";
        return {};
    }
    // Empty text ends here too, so an empty result comes with a problem.
    if (!isAbsolute(text)) {
        problem = "it must name the folder by its absolute path";
        return {};
    }
    return text;
}

} // namespace ExamData::Detail
