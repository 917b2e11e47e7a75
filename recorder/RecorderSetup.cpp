#include "RecorderSetup.h"

#include "Handle.h"
#include "Installation.h"
#include "QuestionBankFile.h"
#include "QuestionRecord.h"
#include "ResultsFile.h"
#include "ShortDate.h"
#include "TestRecord.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ExamRecorder::Setup {

namespace {

uid_t s_callerId = 0;
// Whether the recorder was started with rights of its own (set-user-id or set-group-id).
bool s_startedWithOwnRights = false;

// The largest results file that the suite's programs write: every record of the most that a file
// holds has a wrong answer for every question of the largest bank, two names of 15 characters
// and the longest date, each text with its closing zero.
constexpr std::uint64_t LongestRecordSize = 4 + 2 * (15 + 1) + (ShortDate::MaxPatternLength + 1) + 4 + 2
                                            + 2 * std::uint64_t{ExamData::MaxQuestionCount};
constexpr std::uint64_t FullResultsFileSize = 2 + ExamData::MaxTestRecordCount * LongestRecordSize;
// The standard three, the bank, the results file and its folder, a folder's listing and the
// mount table, with room to spare.
constexpr std::uint64_t DescriptorsNeeded = 32;
// The recorder with its libraries, a question's reply and the walk over a full results file
// take less than ten megabytes; a bank too large for what is left is refused at the sign-in as
// one that does not fit into memory.
constexpr std::uint64_t MemoryNeeded = 256 * std::uint64_t{1024 * 1024};
constexpr std::uint64_t StackNeeded = 1024 * 1024;

struct LimitNeed {
    int resource;
    const char *name;
    const char *what;
    const char *unit;
    std::uint64_t least; // RLIM_INFINITY: only no limit at all is enough
};

constexpr std::array<LimitNeed, 6> LimitNeeds{{
    {RLIMIT_FSIZE, "RLIMIT_FSIZE", "file size", "bytes", FullResultsFileSize},
    {RLIMIT_NOFILE, "RLIMIT_NOFILE", "open descriptors", "descriptors", DescriptorsNeeded},
    {RLIMIT_AS, "RLIMIT_AS", "address space", "bytes", MemoryNeeded},
    {RLIMIT_DATA, "RLIMIT_DATA", "data size", "bytes", MemoryNeeded},
    {RLIMIT_STACK, "RLIMIT_STACK", "stack size", "bytes", StackNeeded},
    // Any amount of processor time would let the caller choose when the system ends the recorder.
    {RLIMIT_CPU, "RLIMIT_CPU", "processor time", "seconds", RLIM_INFINITY},
}};

std::string limitText(rlim_t value, const char *unit)
{
    return value == RLIM_INFINITY ? std::string("unlimited") : std::to_string(value) + ' ' + unit;
}

std::string limitReason(const LimitNeed &need)
{
    struct rlimit limit {};
    if (::getrlimit(need.resource, &limit) != 0)
        return std::string("its limit of ") + need.what + " (" + need.name + ") cannot be read";
    if (limit.rlim_cur < need.least && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(need.resource, &limit);
        ::getrlimit(need.resource, &limit);
    }
    if (limit.rlim_cur >= need.least)
        return {};
    std::string reason = std::string("its limit of ") + need.what + " (" + need.name + ") is "
                         + limitText(limit.rlim_cur, need.unit) + ", and a sitting needs ";
    reason += need.least == RLIM_INFINITY ? std::string("no limit")
                                          : "at least " + limitText(need.least, need.unit);
    return reason;
}

// Whether `descriptor` can be read (standard input) or written (output and error), or else was
// put on /dev/null so that it can. A standard descriptor that a set-id program's caller closed
// the system's loader opens on /dev/null the other way round, so that nothing is read from or
// written to it by mistake: open alone does not tell.
bool isStandardDescriptorReady(int descriptor)
{
    const int wanted = descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY;
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0 && ((flags & O_ACCMODE) == wanted || (flags & O_ACCMODE) == O_RDWR))
        return true;
    const int opened = ::open("/dev/null", wanted | O_NOCTTY);
    if (opened < 0 || opened == descriptor)
        return opened == descriptor;
    const bool placed = ::dup2(opened, descriptor) == descriptor;
    ::close(opened);
    return placed;
}

void closeInheritedDescriptors()
{
    if (::close_range(STDERR_FILENO + 1, ~0U, 0) == 0)
        return;
    const long open = ::sysconf(_SC_OPEN_MAX);
    for (long descriptor = STDERR_FILENO + 1; descriptor < open; ++descriptor)
        ::close(static_cast<int>(descriptor));
}

// Every signal as the system sets it up for a new program, none blocked; a write to a pipe the
// caller closed, or beyond the file size limit, fails instead of ending the recorder.
void resetSignals()
{
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal != SIGKILL && signal != SIGSTOP)
            std::signal(signal, SIG_DFL);
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// The caller's supplementary groups stay (only root may drop them); the recorder opens nothing of
// theirs.
bool takeOwnAccount(std::string &problem)
{
    s_callerId = ::getuid();
    const uid_t user = ::geteuid();
    const gid_t group = ::getegid();
    s_startedWithOwnRights = s_callerId != user || ::getgid() != group;
    // With the caller's user id the caller could stop it in the middle of a sitting, and with it
    // the results file's lock, and end the sitting unrecorded.
    if (s_callerId == user && ::getgid() != group) {
        problem = "it is installed set-group-id only, with its caller's user id: its caller could stop it in "
                  "the middle of a sitting. It must run as an account of its own (set-user-id)";
        return false;
    }
    uid_t real = 0, effective = 0, saved = 0;
    gid_t realGroup = 0, effectiveGroup = 0, savedGroup = 0;
    if (::setresgid(group, group, group) != 0 || ::setresuid(user, user, user) != 0) {
        problem = std::string("it cannot take its own account's ids: ") + std::strerror(errno);
        return false;
    }
    if (::getresuid(&real, &effective, &saved) != 0
        || ::getresgid(&realGroup, &effectiveGroup, &savedGroup) != 0 || real != user || effective != user
        || saved != user || realGroup != group || effectiveGroup != group || savedGroup != group) {
        problem = "it still holds ids of its caller";
        return false;
    }
    // A change of ids leaves the process as undumpable as a set-id start did; this keeps it so
    // also for a recorder started without rights of its own.
    ::prctl(PR_SET_DUMPABLE, 0);
    return true;
}

// A process group's leader cannot start a session of its own: then a child takes the requests,
// and this process only passes on how the child ended.
bool leaveCallersSession(std::string &problem)
{
    if (::setsid() >= 0)
        return true;
    const pid_t child = ::fork();
    if (child < 0) {
        problem = std::string("it cannot leave its caller's session: ") + std::strerror(errno);
        return false;
    }
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE);
    }
    if (::setsid() < 0) {
        problem = std::string("it cannot leave its caller's session: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// With rights of its own, a folder of the caller's own could hold a setting of theirs.
std::string privilegedOwnerReason(const std::string &folder)
{
    struct stat status {};
    if (!s_startedWithOwnRights)
        return {};
    if (::stat(folder.c_str(), &status) != 0 || status.st_uid != 0)
        return folder + " does not belong to root";
    return {};
}

std::string octal(mode_t mode)
{
    constexpr std::size_t Digits = 4;
    std::string text(Digits, '0');
    for (std::size_t digit = Digits; digit-- > 0; mode >>= 3)
        text[digit] = static_cast<char>('0' + (mode & 07));
    return text;
}

// The data files hold the answer key and everybody's results: the recorder works only for a data
// folder that keeps them from every user outside its group, the folder that was vetted.
std::string openToAllReason(const ExamData::Installation::TrustedFolder &folder)
{
    const ExamData::Handle opened(
        ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!opened || ::fstat(opened.get(), &status) != 0)
        return folder.path + " cannot be used: " + std::strerror(errno);
    if (status.st_dev != folder.identity.device || status.st_ino != folder.identity.inode)
        return folder.path + " was replaced while it was checked";
    if ((status.st_mode & S_IRWXO) != 0)
        return folder.path + " can be read or listed by every user (mode " + octal(status.st_mode & 07777)
               + ")";
    for (const char *name : {ExamData::QuestionBankFile::FileName, ExamData::ResultsFile::FileName,
                             ExamData::ResultsFile::TemporaryFileName}) {
        if (::fstatat(opened.get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0
            && (status.st_mode & S_IRWXO) != 0)
            return folder.path + '/' + name + " is open to every user (mode " + octal(status.st_mode & 07777)
                   + ")";
    }
    return {};
}

} // namespace

void cleanProcess()
{
    ::clearenv();
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (!isStandardDescriptorReady(descriptor))
            std::_Exit(EXIT_FAILURE);
    }
    closeInheritedDescriptors();
    resetSignals();
    const struct rlimit noCore {
    };
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::umask(007);
}

std::optional<ExamData::DataFolderPath> prepare(std::string &problem)
{
    if (!takeOwnAccount(problem) || !leaveCallersSession(problem))
        return {};
    problem = limitsProblem();
    if (!problem.empty())
        return {};
    return dataFolder(problem);
}

uid_t callerId()
{
    return s_callerId;
}

std::string limitsProblem()
{
    for (const LimitNeed &need : LimitNeeds) {
        if (std::string reason = limitReason(need); !reason.empty())
            return reason;
    }
    return {};
}

std::optional<ExamData::DataFolderPath> dataFolder(std::string &problem)
{
    std::error_code error;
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
    const ExamData::Installation::TrustedFolder trusted =
        ExamData::Installation::vetDataFolder(setting.folder, status.st_uid);
    problem = trusted.problem.empty() ? openToAllReason(trusted) : trusted.problem;
    if (!problem.empty()) {
        problem = "the data folder cannot be trusted with the results: " + problem;
        return {};
    }
    return ExamData::DataFolderPath(trusted.path);
}

} // namespace ExamRecorder::Setup
