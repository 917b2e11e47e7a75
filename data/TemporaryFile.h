#pragma once

#include <string>

// Temporary files that stand beside the file they are to replace until a rename puts them in its
// place. Each is named for the host and the process that writes it, so programs on several PCs
// that share a folder never write the same one, and one that a crash left behind is known to be
// stale once its process no longer runs on this host.
namespace ExamData::TemporaryFile {

// `prefix`, the host's name and the process id, joined by dots.
std::string nameFor(const std::string &prefix, long process);

// Removes the temporary files of `prefix` in `folder` that processes of this host left behind and
// that no longer run; this process's own name and those of other hosts stay, since nothing here
// can tell whether their processes still run. A file that cannot be removed stays too.
void removeStale(const std::string &folder, const std::string &prefix);

} // namespace ExamData::TemporaryFile
