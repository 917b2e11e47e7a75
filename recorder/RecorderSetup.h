#pragma once

#include "DataFolderPath.h"

#include <optional>
#include <string>
#include <sys/types.h>

// What the recorder makes sure of before it takes a request: a process that its caller can
// neither steer nor stop, running as the recorder's own account, and an installation that only
// root can change.
namespace ExamRecorder::Setup {

// Drops every environment variable (and so any locale the caller chose: the recorder never reads
// one), every signal's disposition and mask that the caller left, and every descriptor beyond the
// standard three; puts those of the three that are closed, or open the wrong way, on /dev/null
// (0 for reading, 1 and 2 for writing), so that no file the recorder opens takes their place and
// a reply nobody reads does not end it. Files it makes get no bits for others, and it leaves no
// core dump. Ends the process when a standard descriptor cannot be put right.
void cleanProcess();

// Everything else, in order: the recorder notes its caller's user id (callerId) and takes its own
// account for its real, effective and saved group and user ids, so that the caller can neither
// signal nor trace it; leaves the caller's session, so that no terminal's signals reach it; checks
// the resource limits it inherited (limitsProblem); and finds the data folder (dataFolder).
// Returns the data folder, or nothing, with `problem` saying why the recorder must not run.
std::optional<ExamData::DataFolderPath> prepare(std::string &problem);

// The real user id of whoever started the recorder; known once prepare has run.
uid_t callerId();

// Raises each resource limit that a sitting needs to its hard limit, then says which of them is
// still too low for a sitting to run to its record: the size of a full results file, the
// descriptors, the memory, the stack and the processor time (a caller could otherwise have the
// system end the recorder in the middle of an append). Empty when none is.
std::string limitsProblem();

// The data folder of the installation the recorder belongs to, from the setting beside it, as
// vetted with every link on the way to it. None, with `problem` saying why, when the recorder
// must not run: its folder, a folder above it or its setting could be changed by a user (when it
// runs with rights of its own, only root may own them), there is no usable setting, the data
// folder it names is not kept from outsiders, or that folder or a data file in it can be read or
// listed by every user.
std::optional<ExamData::DataFolderPath> dataFolder(std::string &problem);

} // namespace ExamRecorder::Setup
