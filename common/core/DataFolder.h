#pragma once

#include "DataFolderPath.h"
#include "Installation.h"

#include <QString>

#include <optional>
#include <string>

class Messages;

// Where the three programs keep their data files. Normally that is the programs' own folder.
// An installation may name another folder in a one-line file "data-folder" beside the programs;
// as it decides where everybody's results go, it is honoured only when nobody but root (or the
// owner of the programs' folder) can change it, and only when it names an absolute path.
namespace DataFolder {

inline constexpr const char *SettingFileName = ExamData::Installation::DataFolderSettingName;

// An installation whose examinees may not read the data files runs every exam through the exam
// recorder beside the programs, as an account of its own; the file use-exam-recorder beside the
// programs says so (its content does not matter).
inline constexpr const char *RecorderSettingName = ExamData::Installation::RecorderSettingName;
inline constexpr const char *RecorderProgramName = "exam-recorder";

// The exam recorder of the programs kept in `programFolder`, when the installation uses it.
std::optional<QString> examRecorder(const QString &programFolder);

struct Choice {
    ExamData::DataFolderPath folder;
    // Why the setting is not used; empty when there is none or it is used.
    QString problem;
    // The system's reason why the folder that the setting names cannot be reached (a share gone, a
    // dead mount); empty when it can. Then there is no data folder: the files beside the programs
    // would be taken for the office's.
    QString unreachable;
};

// The data folder for programs kept in `programFolder`.
Choice resolve(const QString &programFolder);

// Why the programs kept in `programFolder` have no data folder, for a choice whose folder cannot be
// reached: a sentence beginning in lower case.
QString unreachableReason(const QString &programFolder, const Choice &choice);

// The data folder of the running program; a setting that is not used is reported, and the
// programs' own folder is used instead. A folder that the setting names but that cannot be reached
// is reported, and the program ends with a failure status.
ExamData::DataFolderPath ofThisProgram(Messages &messages);

// A path as Qt gives it, as the data-files library takes it: UTF-8 on both systems.
std::string nativePath(const QString &path);

// The folder at `folder`, a path as Qt gives it, as the data-files library takes it.
// folderText (Messages.h) gives its text back for a message.
ExamData::DataFolderPath fromText(const QString &folder);

// Why code that Qt loads from a folder (plugins in its subfolders, qt.conf) could come from
// somebody else.
using ExamData::Installation::unsafeFolderReason;

// To be asked before the application object exists, as Qt loads plugins from the program's own
// folder while it starts. False, after saying why on the standard error, when that folder is
// not safe (unsafeFolderReason).
bool programFolderIsSafe();

} // namespace DataFolder
