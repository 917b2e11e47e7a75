/*
 * Decides whether a caller may begin another sitting, from one small file per user id in a folder
 * of the recorder's own account. keepingOf prepares this: it checks the folder, reads the cap and
 * builds the CallerLimits from both. admit then opens and locks the caller's file, and count
 * compares and rewrites the day and number in it. The lock comes before the count, so that two
 * processes cannot read the same number and both go up from it.
 */
#include "CallerLimits.h"

#include "Installation.h"
#include "ShortDate.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ExamRecorder {

namespace {

using ExamEngine::Refusal;
namespace Refusals = ExamEngine::Refusals;

// The most a caller's file holds: a day and a count.
constexpr std::size_t MaxStateSize = 64;
constexpr std::size_t MaxSettingDigits = 6;

std::string systemReason()
{
    return std::strerror(errno);
}

// The count of sittings begun on `day` that the caller's file holds: 0 for another day, and for a
// file that holds no day and count (new, or cut short by a crash).
int storedCount(const std::string &text, const std::string &day)
{
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos || text.compare(0, blank, day) != 0)
        return 0;
    int count = 0;
    const char *const start = text.data() + blank + 1;
    // Parsing stops at the first character that is no digit, so the newline at the end does no
    // harm: after the day and a blank, "7\n" gives 7, and an empty rest gives 0.
    const auto [end, error] = std::from_chars(start, text.data() + text.size(), count);
    return error == std::errc() && end != start && count >= 0 ? count : 0;
}

bool writeWhole(int file, const std::string &text)
{
    if (::pwrite(file, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        return false;
    // The new text can be shorter than the old, as when 12 on one day becomes 1 on the next, so
    // the file is cut to its length. Success is reported only once the data is synced.
    return ::ftruncate(file, static_cast<off_t>(text.size())) == 0 && ::fdatasync(file) == 0;
}

std::string today()
{
    return ShortDate::text(ShortDate::YearMonthDay, ShortDate::today()).value_or(std::string());
}

std::string programFolder(std::string &problem)
{
    std::error_code error;
    // The link names the running program itself, so the folder depends neither on the current
    // directory nor on how the program was called.
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe", error);
    if (error)
        problem = "its own file cannot be found: " + error.message();
    return error ? std::string() : program.parent_path().string();
}

} // namespace

CallerLimits::CallerLimits(int stateFolder, uid_t caller, int perDay, std::function<std::string()> today)
    : m_stateFolder(stateFolder)
    , m_caller(caller)
    , m_perDay(perDay)
    , m_today(std::move(today))
{
}

std::optional<Refusal> CallerLimits::admit()
{
    const std::string name = "caller-" + std::to_string(m_caller);
    // The handle stays in m_open because the lock belongs to this open file. With O_NOFOLLOW the
    // open fails when the name is a symbolic link.
    const ExamData::Handle &file = m_open.emplace(
        ::openat(m_stateFolder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    std::optional<Refusal> refusal;
    struct stat status {};
    // The checks look at the open descriptor, not the name, so they hold for the very file that is
    // locked and written. LOCK_NB makes a held lock fail at once with EWOULDBLOCK, which is how a
    // second sitting shows; other errors mean that nothing could be counted.
    if (!file || ::fstat(file.get(), &status) != 0)
        refusal = Refusals::sittingsNotCounted(name + ": " + systemReason());
    else if (!S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != ::geteuid())
        refusal = Refusals::sittingsNotCounted(name + " is not a file of the exam recorder's own");
    else if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        refusal = errno == EWOULDBLOCK ? Refusals::anotherSittingOpen()
                                       : Refusals::sittingsNotCounted(name + ": " + systemReason());
    else
        refusal = count(file.get());
    // A refusal also drops the file, so that a caller turned away at the cap does not go on
    // holding the lock.
    if (refusal)
        m_open.reset();
    return refusal;
}

// Under the lock: the count of today's sittings goes up by this one, unless it is at the cap.
std::optional<Refusal> CallerLimits::count(int file)
{
    char bytes[MaxStateSize];
    // A new file gives 0 bytes, which storedCount reads as no sittings yet.
    const ssize_t got = ::pread(file, bytes, sizeof bytes, 0);
    if (got < 0)
        return Refusals::sittingsNotCounted(systemReason());
    const std::string day = m_today();
    const int begun = storedCount(std::string(bytes, static_cast<std::size_t>(got)), day);
    // With a cap of 50, a stored 49 lets this sitting in and 50 is written; the next one that day
    // is refused. A cap of 0 skips the check.
    if (m_perDay > 0 && begun >= m_perDay)
        return Refusals::sittingsPerDayReached(m_perDay);
    if (!writeWhole(file, day + " " + std::to_string(begun + 1) + "\n"))
        return Refusals::sittingsNotCounted(systemReason());
    return std::nullopt;
}

void CallerLimits::release()
{
    m_open.reset();
}

std::optional<int> sittingsPerDay(const std::string &programFolder, std::string &problem)
{
    const ExamData::Installation::Setting setting =
        ExamData::Installation::readSetting(programFolder, SittingsPerDaySettingName);
    if (!setting.present)
        return DefaultSittingsPerDay;
    const std::string name = programFolder + "/" + SittingsPerDaySettingName;
    if (!setting.problem.empty()) {
        problem = "the setting " + name + " is not used: " + setting.problem;
        return std::nullopt;
    }
    std::string text = setting.text;
    if (text.ends_with('\n'))
        text.pop_back();
    int limit = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    // The digit check also turns away "-5", which from_chars would take, and six digits fit in an
    // int. So "50" with or without one newline gives 50, while "50 " and "1000000" are refused.
    if (text.empty() || text.size() > MaxSettingDigits || error != std::errc()
        || end != text.data() + text.size() || text.find_first_not_of("0123456789") != std::string::npos) {
        problem = "the setting " + name
                  + " must hold one number: the sittings one user may begin in a day, 0 for no limit";
        return std::nullopt;
    }
    return limit;
}

ExamData::Handle openStateFolder(const std::string &folder, uid_t account, std::string &problem)
{
    ExamData::Handle opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    // Both the owner and the mode must fit: mode 0700 passes, 0750 does not, as any permission bit
    // for group or others refuses the folder.
    if (!opened || ::fstat(opened.get(), &status) != 0)
        problem = folder + ": " + systemReason();
    else if (status.st_uid != account)
        problem = folder + " does not belong to the exam recorder's account";
    else if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        problem = folder + " is open to other users than the exam recorder's account";
    // The result hangs on problem being empty, so it must come in empty: text left from an earlier
    // step would refuse a good folder.
    return problem.empty() ? std::move(opened) : ExamData::Handle();
}

std::optional<CallerKeeping> keepingOf(uid_t caller, std::string &problem)
{
    const uid_t account = ::geteuid();
    if (account == caller)
        return CallerKeeping{};
    const struct passwd *entry = ::getpwuid(account);
    if (!entry) {
        problem = "its own account (user id " + std::to_string(account) + ") is not in the password database";
        return std::nullopt;
    }
    // Copied, because the entry lies in static storage that a later password lookup may overwrite.
    const std::string home = entry->pw_dir;
    ExamData::Handle folder = openStateFolder(home, account, problem);
    if (!folder) {
        problem = "the home folder of its account cannot keep the limits of its callers: " + problem;
        return std::nullopt;
    }
    CallerKeeping keeping;
    keeping.stateFolder = std::move(folder);
    const std::string programs = programFolder(problem);
    const std::optional<int> perDay = programs.empty() ? std::nullopt : sittingsPerDay(programs, problem);
    if (!perDay)
        return std::nullopt;
    // The limits get only the descriptor's number, so the folder handle kept beside them must stay
    // open as long as they are used.
    keeping.limits = std::make_unique<CallerLimits>(keeping.stateFolder.get(), caller, *perDay, today);
    return keeping;
}

} // namespace ExamRecorder
