/*
 * Settles where the recorder's data lies, or why it must not run. The search starts from the
 * program's own file, checks the folder around it, reads the setting there and then checks the
 * folder that setting names. Each step relies on the one before, so the first that fails ends the
 * search with an empty path and its reason in `problem`.
 */
#include "RecorderSetup.h"

#include "Installation.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ExamRecorder::Setup {

namespace {

// With the group's rights, a folder of the caller's own could hold a setting of theirs.
std::string privilegedOwnerReason(const std::string &folder)
{
    struct stat status {};
    // Equal effective and real group ids mean the process holds no group's rights beyond its
    // caller's, so no root owner is asked for. An empty text means no objection.
    if (::getegid() == ::getgid())
        return {};
    if (::stat(folder.c_str(), &status) != 0 || status.st_uid != 0)
        return folder + " does not belong to root";
    return {};
}

} // namespace

void cleanProcess()
{
    ::clearenv();
    // open() returns the lowest free descriptor, so going up from 0 fills the gaps in order: with
    // only 1 closed, it gives 1. Left closed, one of the three could go to a file opened later,
    // and replies would end up in it.
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != descriptor)
            std::_Exit(EXIT_FAILURE);
    }
    std::signal(SIGPIPE, SIG_IGN);
    ::umask(007);
}

std::string dataFolder(std::string &problem)
{
    std::error_code error;
    // The link leads to the running file itself, so neither argv[0] nor the working directory,
    // both the caller's choice, has a say in which setting is read.
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (error) {
        problem = "its own file cannot be found: " + error.message();
        return {};
    }
    const std::string folder = program.parent_path().string();
    problem = privilegedOwnerReason(folder);
    if (problem.empty())
        problem = ExamData::Installation::unsafeFolderReason(folder);
    if (!problem.empty())
        return {};

    const ExamData::Installation::DataFolderSetting setting =
        ExamData::Installation::readDataFolderSetting(folder);
    if (!setting.present) {
        problem = folder + "/" + ExamData::Installation::DataFolderSettingName + " does not exist";
        return {};
    }
    if (!setting.problem.empty()) {
        problem = "the setting " + folder + "/" + ExamData::Installation::DataFolderSettingName
                  + " is not used: " + setting.problem;
        return {};
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        problem = folder + " cannot be used";
        return {};
    }
    problem = ExamData::Installation::untrustedDataFolderReason(setting.folder, status.st_uid);
    if (!problem.empty())
        problem = "the data folder cannot be trusted with the results: " + problem;
    return problem.empty() ? setting.folder : std::string();
}

} // namespace ExamRecorder::Setup
