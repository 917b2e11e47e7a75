/*
 * Reads the data folder setting through the library's file layer and reports what is wrong with it
 * as text in the result. The ownership and permission checks of the POSIX side have no counterpart
 * here: those functions answer with an empty reason or hand back the folder as named.
 */
#include "Installation.h"

#include "DataFileError.h"
#include "File.h"
#include "SettingText.h"

#include <windows.h>

#include <cstring>

// On Windows who may change the programs and their setting is the access list of Program Files,
// where the installer puts them; what stands at the setting's name is checked here.
namespace ExamData::Installation {

DataFolderSetting readDataFolderSetting(const std::string &programFolder)
{
    DataFolderSetting found{true, {}, {}};
    try {
        std::optional<Detail::File> setting =
            Detail::File::openIfPresent(programFolder + '/' + DataFolderSettingName, Detail::OpenMode::Read);
        // A missing setting is not a problem: the default result goes back instead of `found`,
        // which already says that the setting is present.
        if (!setting)
            return {};
        // One byte past the limit is asked for, so that a file of exactly MaxSettingSize passes
        // and a longer one shows without being read whole.
        std::string text = setting->readStart(Detail::MaxSettingSize + 1);
        setting->close();
        if (text.size() > Detail::MaxSettingSize)
            found.problem = "it is too long to name a folder";
        else
            found.folder = Detail::settingFolder(std::move(text), found.problem);
    } catch (const NotRegularFileError &error) {
        found.problem = error.found() == NotRegularFileError::Kind::SymbolicLink ? "it is a symbolic link"
                                                                                 : "it is not a plain file";
    } catch (const DataFileError &error) {
        found.problem = error.what();
    }
    // A result with a problem never carries a folder as well.
    if (!found.problem.empty())
        found.folder.clear();
    return found;
}

std::string unsafeFolderReason(const std::string &)
{
    return {};
}

TrustedFolder trustDataFolder(const std::string &, const std::string &named)
{
    // The identity stays empty, whereas the POSIX side fills in device and inode.
    return TrustedFolder{named, {}, {}};
}

std::string unreachableFolderReason(const std::string &folder)
{
    if (::GetFileAttributesW(Detail::systemPath(folder).c_str()) != INVALID_FILE_ATTRIBUTES)
        return {};
    return std::strerror(Detail::errnoOf(::GetLastError()));
}

bool usesExamRecorder(const std::string &)
{
    return false;
}

std::string unsafeProgramFolderReason(std::string &)
{
    return {};
}

} // namespace ExamData::Installation
