#pragma once

#include "DataFolderPath.h"
#include "Sitting.h"

#include <chrono>
#include <functional>
#include <string>

namespace ExamRecorder {

// Where the whole record of a sitting goes that could not be stored, so that none vanishes
// silently: a seam, so that a test can read what would be logged.
class RecordLog {
public:
    virtual ~RecordLog() = default;
    virtual void write(const std::string &line) = 0;
};

// The system log (syslog(3)), as the private messages that only the administrators read.
class SystemLog : public RecordLog {
public:
    void write(const std::string &line) override;
};

// How long a sitting is tried to be stored: within `bound`, with pauses from `firstPause`, each
// twice the one before, up to `longestPause`.
struct KeepingTries {
    std::chrono::milliseconds bound;
    std::chrono::milliseconds firstPause;
    std::chrono::milliseconds longestPause;
};

// After the caller is gone: long enough to ride out a file server that restarts or a network that
// drops for a few minutes (a file server gone can take a minute to fail one try), short enough
// that a caller's next sitting, held back while this one is open, is not held for long.
inline constexpr KeepingTries AfterCallerGone{std::chrono::minutes(5), std::chrono::seconds(1),
                                              std::chrono::seconds(15)};
// When told to stop, as the system does when it shuts down, and kills what is left 90 seconds
// later: the record reaches the log before that.
inline constexpr KeepingTries AfterStop{std::chrono::seconds(45), std::chrono::seconds(1),
                                        std::chrono::seconds(10)};

enum class Kept { Nothing, Stored, Logged };

// Ends a begun sitting as it stands (Sitting::endEarly) and stores it; when that fails, tries again
// as `tries` say, and at last writes the whole record to `log`. `beforeRetrying` runs once, before
// the first pause.
Kept keepSitting(ExamEngine::Sitting &sitting, const KeepingTries &tries, RecordLog &log,
                 const std::function<void()> &beforeRetrying = {});

// The line that logs a record not stored, and why. Every field is escaped: no control character
// and no byte that starts no UTF-8 character reaches a reader of the log.
std::string logLine(const ExamData::TestRecord &record, const ExamData::DataFolderPath &folder,
                    const std::string &reason);

// Goes on in a process of its own, in a session of its own, while the process the caller started
// ends: the caller that waits for it is not held while the sitting is tried again.
void detachFromCaller();

} // namespace ExamRecorder
