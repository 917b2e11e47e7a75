/*
 * Ends a sitting as it stands and gets its result stored or, failing that, written out as one log
 * line. keepSitting repeats the store with growing pauses and, once time runs out, hands logLine's
 * text to a RecordLog. detachFromCaller splits the process, so that such retries can outlast the
 * process the caller waits for.
 */
#include "SittingKeeper.h"

#include "KeptText.h"
#include "ResultsFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <syslog.h>
#include <thread>
#include <unistd.h>

namespace ExamRecorder {

namespace {

std::string hexEscaped(std::string_view bytes)
{
    std::string escaped;
    for (const char byte : bytes) {
        char code[8];
        // Through unsigned char first: where char is signed, the byte 0xE9 would otherwise widen
        // to FFFFFFE9 and no longer fit two digits.
        std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(byte)));
        escaped += code;
    }
    return escaped;
}

// The text in quotes, with quotes and backslashes escaped, and control characters and stray
// bytes as \xNN.
std::string quoted(std::string_view text)
{
    std::string escaped = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t character = ExamEngine::KeptText::nextCharacter(text, at);
        const std::string_view bytes = text.substr(start, at - start);
        // A replacement character that the text really holds takes three bytes and is kept; one
        // that stands for a single byte marks a stray byte, which is logged by its value.
        if (ExamEngine::KeptText::isControl(character) || (character == 0xFFFD && bytes.size() == 1))
            escaped += hexEscaped(bytes);
        else if (character == '"' || character == '\\')
            escaped += std::string("\\") + static_cast<char>(character);
        else
            escaped += bytes;
    }
    return escaped + "\"";
}

std::string positions(const std::vector<std::int16_t> &wrong)
{
    std::string list;
    for (const std::int16_t position : wrong)
        list += (list.empty() ? "" : " ") + std::to_string(position);
    return list.empty() ? "none" : list;
}

} // namespace

void SystemLog::write(const std::string &line)
{
    ::openlog("exam-recorder", LOG_PID, LOG_AUTHPRIV);
    ::syslog(LOG_ERR, "%s", line.c_str());
    ::closelog();
}

std::string logLine(const ExamData::TestRecord &record, const ExamData::DataFolderPath &folder,
                    const std::string &reason)
{
    return "a result could not be stored in " + quoted(folder.resultsFile()) + " (" + quoted(reason)
           + "), so it is kept here: employee number " + std::to_string(record.employeeNumber)
           + ", first name " + quoted(record.firstName) + ", last name " + quoted(record.lastName)
           + ", finish date " + quoted(record.finishDate) + ", total time " + std::to_string(record.totalTime)
           + " ms, wrong questions (0-based) " + positions(record.wrongQuestions);
}

Kept keepSitting(ExamEngine::Sitting &sitting, const KeepingTries &tries, RecordLog &log,
                 const std::function<void()> &beforeRetrying)
{
    if (!sitting.endEarly())
        return Kept::Nothing;
    const auto deadline = std::chrono::steady_clock::now() + tries.bound;
    std::chrono::milliseconds pause = tries.firstPause;
    std::optional<std::string> reason = sitting.record();
    // A pause that would not end before the deadline is not begun. With AfterStop and stores that
    // fail at once, tries start at about 0, 1, 3, 7, 15, 25 and 35 seconds; ten more would reach
    // the bound of 45, so the record is logged then. A try already running is not cut short.
    for (bool first = true; reason && std::chrono::steady_clock::now() + pause < deadline; first = false) {
        if (first && beforeRetrying)
            beforeRetrying();
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, tries.longestPause);
        reason = sitting.record();
    }
    if (!reason)
        return Kept::Stored;
    log.write(logLine(sitting.result(), sitting.dataFolder(), *reason));
    return Kept::Logged;
}

void detachFromCaller()
{
    const pid_t child = ::fork();
    if (child > 0)
        std::_Exit(EXIT_SUCCESS);
    // Without a child this process carries on itself, still attached to its caller, so that the
    // sitting is kept all the same.
    if (child < 0)
        return;
    ::setsid();
    // The caller's pipes close with the process it started: nothing more is said to the caller.
    const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    for (int descriptor = 0; nothing >= 0 && descriptor <= 2; ++descriptor)
        ::dup2(nothing, descriptor);
    // When the open itself landed on 0, 1 or 2, closing it would undo the redirection.
    if (nothing > 2)
        ::close(nothing);
}

} // namespace ExamRecorder
