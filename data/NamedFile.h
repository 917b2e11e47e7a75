#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The files a user names for an export or an import, beside the data files: they go through the
// library's file layer as the data files do. Failures throw FileSystemError (with the system's
// errno) or NotRegularFileError.
namespace ExamData::NamedFile {

// What stands at the path where a file is to be written, as found before writing.
enum class Target {
    Absent,
    Writable,
    SymbolicLink, // or another reparse point on Windows
    NotRegularFile,
    // Nobody may write it (mode 0444, the read-only attribute): a rename would replace it all
    // the same, as that needs only the folder.
    ReadOnly,
};
// Throws FileSystemError when the entry cannot be looked at, or when this user may not write it.
Target targetAt(const std::string &path);

// Which file or folder a path leads to, wherever it is mounted: a bind mount or a second mount
// of one share gives the same file another path.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t fileId = 0;

    friend bool operator==(const Identity &, const Identity &) = default;
};
// The entry itself when `followLink` is false; std::nullopt when nothing is there.
std::optional<Identity> identityAt(const std::string &path, bool followLink);

// The new content of the file `name` in `folder` (the target), written to a temporary file beside
// it until commit() renames it over the target; until then it is removed when this ends, and the
// target stays as it was.
class Replacement {
public:
    // The temporary file is created exclusively (never through a link) and named for this host
    // and process, so that a later replacement can tell one that a crash left behind; those are
    // removed first. It gets the permission bits of the file it replaces; a new file has what
    // the umask leaves of 0666.
    Replacement(const std::string &folder, const std::string &name);
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement();

    // A name by which a library that opens files by name writes the temporary file: on Linux one
    // that reaches it whatever is put at its name meanwhile.
    std::string nameForLibrary() const;
    void write(std::string_view bytes);
    // Flushes the file, renames it over the target and flushes the folder.
    void commit();

private:
    struct Open;
    std::unique_ptr<Open> m_open;
};

// A file of this process's own in `folder` for what a library writes to standard output: on
// Linux it has no name, so that nothing outlives the process; elsewhere it is named for this
// host and process and removed when this ends.
class Scratch {
public:
    explicit Scratch(const std::string &folder);
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    ~Scratch();

    // As Replacement::nameForLibrary.
    std::string nameForLibrary() const;
    // All that was written to it.
    std::string readAll();

private:
    struct Open;
    std::unique_ptr<Open> m_open;
};

// The whole file at `path`, which must be a regular file: a pipe or a device is refused rather
// than waited for. Links are followed, and a file of several names is read as any.
std::string readWhole(const std::string &path);

// Writes the bytes as they are to standard output (never as text, whose line ends Windows would
// change); false when they could not all be written.
bool writeStandardOutput(std::string_view bytes);

} // namespace ExamData::NamedFile
