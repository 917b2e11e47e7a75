/*
 * Does the benchmarks' file work with POSIX calls: temporary folders, reading, mapping, and writes
 * that are flushed to the device. Most functions open an OpenFile, work through it and close it,
 * and a failed call ends in fail(), which throws with the system's reason. The walk functions step
 * through a file's bytes by lengths and terminators without building records; appendAfterWalk()
 * takes from one the count it has to raise.
 */
#include "BenchFiles.h"

#include "Handle.h"
#include "LittleEndian.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Bench {

namespace {

// Reads errno, so call it right after the failed call, before another one changes the value.
[[noreturn]] void fail(const std::string &what, const std::string &path)
{
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// A file opened by its path for the benchmark's own writes, closed when it goes.
class OpenFile {
public:
    // O_CLOEXEC keeps the descriptor out of the child that runThisProgram() starts. The mode
    // counts only with O_CREAT.
    OpenFile(const std::string &path, int flags)
        : m_path(path)
        , m_handle(::open(path.c_str(), flags | O_CLOEXEC, 0644))
    {
        if (!m_handle)
            fail("cannot open", path);
    }

    int fd() const { return m_handle.get(); }

    // pwrite may take fewer bytes than asked, so the loop goes on where it stopped: of 10 bytes
    // for offset 100, 4 taken leave 6 for offset 104. An interrupted call is repeated.
    void writeAt(std::uint64_t offset, const std::string &bytes) const
    {
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t put = ::pwrite(fd(), bytes.data() + written, bytes.size() - written,
                                         static_cast<off_t>(offset + written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                fail("cannot write", m_path);
            written += static_cast<std::size_t>(put);
        }
    }

    void flush() const
    {
        if (::fsync(fd()) != 0)
            fail("cannot flush", m_path);
    }

    std::uint64_t size() const
    {
        struct stat status {};
        if (::fstat(fd(), &status) != 0)
            fail("cannot stat", m_path);
        return static_cast<std::uint64_t>(status.st_size);
    }

    // Called explicitly so that a failing close throws, which a destructor could not report.
    void close()
    {
        if (!m_handle.close())
            fail("cannot close", m_path);
    }

private:
    std::string m_path;
    ExamData::Handle m_handle;
};

} // namespace

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "exam-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        fail("cannot create", pattern);
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::file(const char *name) const
{
    return m_path + '/' + name;
}

// path is built from folder, so the class must declare folder first: members are initialised in
// declaration order.
FolderWith::FolderWith(const char *name, const std::string &bytes)
    : path(folder.file(name))
{
    overwriteFile(path, bytes);
}

std::string readBytes(const std::string &path)
{
    OpenFile file(path, O_RDONLY);
    // Sized by the file's length at this moment: bytes added later are not read, and a file that
    // has shrunk gives just what was filled.
    std::string bytes(file.size(), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.fd(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail("cannot read", path);
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    file.close();
    return bytes;
}

MappedFile::MappedFile(const std::string &path)
{
    OpenFile file(path, O_RDONLY);
    m_size = static_cast<std::size_t>(file.size());
    // The mapping outlives the descriptor closed below. mmap refuses a length of 0, so an empty
    // file throws here.
    void *const start = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, file.fd(), 0);
    if (start == MAP_FAILED)
        fail("cannot map", path);
    m_start = static_cast<const char *>(start);
    file.close();
}

MappedFile::~MappedFile()
{
    ::munmap(const_cast<char *>(m_start), m_size);
}

void writeNewFile(const std::string &path, const std::string &bytes)
{
    OpenFile file(path, O_WRONLY | O_CREAT | O_EXCL);
    file.writeAt(0, bytes);
    file.flush();
    file.close();
}

void overwriteFile(const std::string &path, const std::string &bytes)
{
    OpenFile file(path, O_WRONLY | O_CREAT | O_TRUNC);
    file.writeAt(0, bytes);
    file.flush();
    file.close();
}

// Writes the record at the end and flushes it before raising the count in the first two bytes. If
// the system stops in between, the old count still stands and does not cover the new bytes.
void appendAfterWalk(const std::string &path, const std::string &record)
{
    OpenFile file(path, O_RDWR);
    const std::string bytes = readBytes(path);
    const std::size_t count = walkResultsStructure(bytes);
    file.writeAt(bytes.size(), record);
    file.flush();
    // Low byte first: after 299 records the count is 300, 0x012C, written as 2C 01.
    const auto newCount = static_cast<std::uint16_t>(count + 1);
    file.writeAt(0, std::string{static_cast<char>(newCount & 0xFF), static_cast<char>(newCount >> 8)});
    file.flush();
    file.close();
}

// The new contents are flushed under another name before the rename, so target leads to the old
// file or the complete new one. folder must be the directory holding target; flushing it makes the
// rename last. A leftover ".new" file makes writeNewFile() throw.
void replaceAndFlush(const std::string &folder, const std::string &target, const std::string &bytes)
{
    const std::string temporary = target + ".new";
    writeNewFile(temporary, bytes);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        fail("cannot rename to", target);
    OpenFile directory(folder, O_RDONLY | O_DIRECTORY);
    directory.flush();
    directory.close();
}

// Undoes an append: size cuts off what was added, and start puts back the leading bytes, such as
// the count.
void restore(const std::string &path, std::uint64_t size, const std::string &start)
{
    OpenFile file(path, O_WRONLY);
    if (::ftruncate(file.fd(), static_cast<off_t>(size)) != 0)
        fail("cannot truncate", path);
    file.writeAt(0, start);
    file.flush();
    file.close();
}

void removeAndFlush(const std::string &folder, const std::string &path)
{
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        fail("cannot remove", path);
    OpenFile directory(folder, O_RDONLY | O_DIRECTORY);
    directory.flush();
    directory.close();
}

std::uint64_t fileSize(const std::string &path)
{
    return std::filesystem::file_size(path);
}

} // namespace Bench

namespace Bench {

// Steps over each record: 4 bytes, three texts ending in a zero byte, then 6 bytes whose last two
// count the 2-byte entries that follow. Texts of 2, 3 and 8 bytes with two entries take 4 + 3 + 4
// + 9 + 6 + 4 = 30 bytes. A text without a terminator ends the walk.
std::size_t walkResultsStructure(const std::string &bytes)
{
    if (bytes.size() < 2)
        return 0;
    const auto count = static_cast<std::size_t>(static_cast<unsigned char>(bytes[0])
                                                | (static_cast<unsigned char>(bytes[1]) << 8));
    const char *at = bytes.data() + 2;
    const char *const end = bytes.data() + bytes.size();
    std::size_t found = 0;
    for (; found < count && at + 4 < end; ++found) {
        at += 4;
        for (int text = 0; text < 3 && at != nullptr; ++text) {
            at = static_cast<const char *>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
            if (at != nullptr)
                ++at;
        }
        if (at == nullptr || end - at < 6)
            break;
        const auto wrong = static_cast<std::size_t>(static_cast<unsigned char>(at[4])
                                                    | (static_cast<unsigned char>(at[5]) << 8));
        at += 6 + 2 * wrong;
    }
    return found;
}

std::size_t walkBankStructure(std::string_view bytes)
{
    constexpr std::size_t textsPerQuestion = 5;
    if (bytes.size() < 2)
        return 0;
    // Read as unsigned, since a count from 32768 up would be negative as a signed 16-bit number.
    const auto count = static_cast<std::uint16_t>(ExamData::Detail::loadInt16(bytes.data()));
    std::size_t at = 2;
    std::size_t found = 0;
    for (; found < count; ++found) {
        for (std::size_t text = 0; text < textsPerQuestion && at + 2 <= bytes.size(); ++text)
            at += 2 + static_cast<std::uint16_t>(ExamData::Detail::loadInt16(bytes.data() + at));
        // A length can lead past the end; the inner loop then reads nothing more and the walk
        // stops here, as it does when the answer's byte is missing.
        if (at >= bytes.size())
            break;
        ++at; // the correct answer
    }
    return found;
}

bool runThisProgram(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    // argv needs writable strings, so the arguments are copied; copies must not change once the
    // pointers are taken.
    std::vector<std::string> copies = arguments;
    for (std::string &argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace Bench
