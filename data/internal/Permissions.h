#pragma once

#include <string>

namespace ExamData::Detail {
class File;
}

// Who may read and write the data files. The data folder is shared by everybody who may use the
// suite, so a file that replaces another keeps the old one's permissions, and a file made anew
// gets what the folder grants: nobody's umask locks the others out.
namespace ExamData::Detail::Permissions {

// Gives the open `file`, which is about to be renamed over `target`, the permission
// bits and the group of `target`, and its owner too when this process runs as root. When
// `target` is absent it gets the folder's bits instead (grantFolderBits). Where the old group
// cannot be given, the file keeps the folder's group. Throws FileSystemError.
void takeOver(const File &file, const std::string &target, const std::string &folder);

// Gives the `file` just created the read and write bits that `folder` grants its owner,
// its group and others, and the folder's group where this process may give it.
// Throws FileSystemError.
void grantFolderBits(const File &file, const std::string &folder);

// Gives the open `file`, which is about to be renamed over `target`, the permission bits of
// `target` when that is a regular file; a file that a user names keeps its bits as they were.
// Throws FileSystemError.
void keepBitsOf(const File &file, const std::string &target);

// Throws FileSystemError, naming the folder, when this process may not create files in it.
void checkMayCreateIn(const std::string &folder);

} // namespace ExamData::Detail::Permissions
