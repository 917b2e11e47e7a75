#pragma once

#include "File.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ExamData::Detail {

// Makes `target` hold exactly `pieces`, one after the other, all or nothing: the bytes go to `temporary` in
// the same folder (a leftover one is removed first, never followed if it is a link), are flushed to disk and
// renamed over `target`, and the folder is flushed. On a failure before the rename the temporary file is
// removed again and `target` is as it was. The caller makes sure that no other replacement uses `temporary`
// meanwhile.
void replaceFile(const std::string &folder, const std::string &target, const std::string &temporary,
                 std::span<const std::string_view> pieces);
inline void replaceFile(const std::string &folder, const std::string &target, const std::string &temporary,
                        std::string_view bytes)
{
    replaceFile(folder, target, temporary, std::span<const std::string_view>(&bytes, 1));
}

// Removes the file at `path`, which the caller holds locked.
void removeFile(const std::string &folder, const std::string &path);

// On an SMB share replaceFile moves the replaced file aside for a moment before `temporary`
// takes its name: there this waits (as long as for a lock) while `target` is missing and
// `temporary` is there, so that a program does not take that moment for a file that is gone.
// A replacement still in that moment after the wait was cut off (its program or the server
// went): the file moved aside takes its name back (restoreMovedAside).
void waitWhileMovedAside(const std::string &folder, const std::string &target, const std::string &temporary);

// As waitWhileMovedAside for a file that is never removed, only replaced (the question bank),
// whose replacements each write a temporary file of their own: there the files moved aside from
// `target` tell that its name is free for that moment only.
void waitWhileMovedAside(const std::string &folder, const std::string &target);

// Opens `target` to read it, once no replacement leaves its name free (waitWhileMovedAside): an
// open that finds no file while a replacement is under way has come upon that moment between the
// wait and the open, and waits again. std::nullopt when there is no file at all. Once the wait has
// run out, a file still missing is taken for absent.
std::optional<File> openToRead(const std::string &folder, const std::string &target,
                               const std::string &temporary);
// As openToRead for the question bank (see the second waitWhileMovedAside).
std::optional<File> openToRead(const std::string &folder, const std::string &target);

// Gives `target`, when nothing has its name, back the file that a replacement moved aside and
// did not remove: the newest of those that can still be opened (the others are removed files
// that another program still holds open). False when there is none or the name was taken.
bool restoreMovedAside(const std::string &folder, const std::string &target);

// replaceFile for a file that several programs may replace at once, also from other hosts that
// share the folder: each process writes a temporary file of its own (TemporaryFile::nameFor), so every
// rename publishes one whole file and the last one wins. Replacements within this process take
// turns. Leftovers of processes of this host that are gone are removed first; those of other
// hosts stay, since nothing here can tell whether their processes still run.
void replaceFileShared(const std::string &folder, const std::string &target, const std::string &prefix,
                       std::span<const std::string_view> pieces);

} // namespace ExamData::Detail
