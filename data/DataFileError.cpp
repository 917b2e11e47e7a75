/*
 * Composes the user's sentence for the failures of the data files. The derived constructors build
 * the whole message first and hand it with the path to DataFileError, which stores both, so what()
 * and path() do no work later. An errno, offset or kind that a caller may need as a value is kept
 * beside the message. The helpers only turn an errno or a Kind into words.
 */
#include "DataFileError.h"

#include "File.h"
#include "TestRecord.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace ExamData {

DataFileError::DataFileError(std::string path, const std::string &message)
    : std::runtime_error(message)
    , m_path(std::move(path))
{
}

namespace {

#ifdef _WIN32
constexpr bool WindowsLibrary = true;
#else
constexpr bool WindowsLibrary = false;
#endif

// The system's reason for the errno. Windows' C library has no text for the errnos of a file
// server that cannot be reached, which its file layer gives: they read as on Linux.
std::string reasonFor(int error)
{
    // Outside a template both branches are still compiled, so these errno names must exist on
    // every system; only the Windows build runs the switch.
    if constexpr (WindowsLibrary) {
        switch (error) {
        case ENOTCONN:
            return "Transport endpoint is not connected";
        case EHOSTUNREACH:
            return "No route to host";
        case ENETUNREACH:
            return "Network is unreachable";
        case ETIMEDOUT:
            return "Connection timed out";
        default:
            break;
        }
    }
    // The returned string copies the text at once, since a later strerror call may overwrite it.
    return std::strerror(error);
}

} // namespace

// The path is copied into the base, not moved, because the message argument reads it too and the
// two may be evaluated in either order. The operation must fit after "Cannot": "open" with ENOENT
// on Linux gives "Cannot open d/questions.dat: No such file or directory".
FileSystemError::FileSystemError(std::string path, const std::string &operation, int error)
    : DataFileError(path, "Cannot " + operation + " " + path + ": " + reasonFor(error))
    , m_error(error)
{
}

DamagedFileError::DamagedFileError(std::string path, std::uint64_t offset, const std::string &problem)
    : DataFileError(path, path + " is damaged at byte " + std::to_string(offset) + ": " + problem)
    , m_offset(offset)
{
}

namespace {

std::string kindText(NotRegularFileError::Kind kind)
{
    using Kind = NotRegularFileError::Kind;
    // There is no default case, so a compiler can warn when a new Kind lacks its words. Other
    // leaves the switch for the general text below.
    switch (kind) {
    case Kind::SymbolicLink:
        return "a symbolic link";
    case Kind::HardLink:
        return "a file with several names";
    case Kind::Pipe:
        return "a named pipe";
    case Kind::Device:
        return "a device";
    case Kind::Socket:
        return "a socket";
    case Kind::Folder:
        return "a folder";
    case Kind::Other:
        break;
    }
    return "not a regular file";
}

std::string notRegularFileText(const std::string &path, NotRegularFileError::Kind kind)
{
    // The two link kinds return early because their sentences give a different reason from the
    // common one at the end.
    if (kind == NotRegularFileError::Kind::SymbolicLink)
        return path + " is a symbolic link; the exam suite does not follow links in its data folder";
    if (kind == NotRegularFileError::Kind::HardLink)
        return path + " has other names too (hard links); the exam suite uses only data files of one name";
    return path + " is " + kindText(kind)
           + ", not a data file; the exam suite reads and writes only regular files";
}

} // namespace

NotRegularFileError::NotRegularFileError(std::string path, Kind kind)
    : DataFileError(path, notRegularFileText(path, kind))
    , m_kind(kind)
{
}

// path() gives the results file that could not be created; the folder appears only in the message.
FolderChangedError::FolderChangedError(const DataFolderPath &folder)
    : DataFileError(folder.resultsFile(),
                    "Cannot create " + folder.resultsFile() + ": the folder " + folder.native()
                        + " is not the one the question bank was read from (is a shared folder "
                          "no longer connected?)")
{
}

FileInUseError::FileInUseError(std::string path)
    : DataFileError(path, path + " is in use by another program")
{
}

OutOfMemoryError::OutOfMemoryError(const DataFolderPath &folder, const char *fileName)
    : DataFileError(folder.filePath(fileName),
                    "There is not enough memory to work on " + folder.filePath(fileName))
{
}

ResultsFileFullError::ResultsFileFullError(std::string path)
    : DataFileError(path, path + " is full: it already holds " + std::to_string(MaxTestRecordCount)
                              + " results, the most it can hold")
{
}

QuestionBankTooLargeError::QuestionBankTooLargeError(std::string path, const std::string &problem)
    : DataFileError(path, "Cannot save " + path + ": " + problem)
{
}

} // namespace ExamData
