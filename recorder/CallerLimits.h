#pragma once

#include "Handle.h"
#include "SittingGate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

namespace ExamRecorder {

// The setting beside the programs that caps the sittings one caller may begin in a day: one
// line, a decimal number, 0 for no cap.
inline constexpr const char *SittingsPerDaySettingName = "sittings-per-day";
// Without the setting: enough for a kiosk account that a whole shift of trainees shares (25
// trainees sitting twice each), far too few to fill the results file (32,767 results) in a year.
inline constexpr int DefaultSittingsPerDay = 50;

// The limits of one caller, by the caller's real user id: one open sitting at a time (a lock
// held on the caller's file for the sitting's life), and at most `perDay` sittings begun a day
// (counted in that file under the lock). The files are kept in a folder of the recorder's own
// account, which no caller can read or change.
class CallerLimits : public ExamEngine::SittingGate {
public:
    // `stateFolder`: a descriptor of that folder. `today`: the day, as text that changes at
    // midnight (the machine's own date).
    CallerLimits(int stateFolder, uid_t caller, int perDay, std::function<std::string()> today);

    std::optional<ExamEngine::Refusal> admit() override;
    void release() override;

private:
    std::optional<ExamEngine::Refusal> count(int file);

    const int m_stateFolder;
    const uid_t m_caller;
    const int m_perDay;
    const std::function<std::string()> m_today;
    std::optional<ExamData::Handle> m_open;
};

// The cap of sittings per day from the setting beside the programs in `programFolder`, read as
// the data-folder setting is; the default without one. Empty, with `problem` saying why, when
// the setting is there but cannot be used.
std::optional<int> sittingsPerDay(const std::string &programFolder, std::string &problem);

// The folder where the limits of the callers are kept: `folder`, which must be a folder (not a
// link) of `account` that nobody else may enter. None, with `problem` saying why, when it is not.
ExamData::Handle openStateFolder(const std::string &folder, uid_t account, std::string &problem);

// What the recorder keeps its callers to, once it has taken its own ids (Setup::prepare): where it
// runs as an account of its own (its user id is not the caller's), the limits in that account's
// home folder with the cap of the installation it belongs to (the setting beside it); where it runs
// with the caller's own rights (a copy without privileges), nothing, as it protects nothing. Empty,
// with `problem` saying why, when the state folder or the setting cannot be used.
struct CallerKeeping {
    ExamData::Handle stateFolder;
    std::unique_ptr<CallerLimits> limits;
};
std::optional<CallerKeeping> keepingOf(uid_t caller, std::string &problem);

} // namespace ExamRecorder
