#include "NamedFile.h"

#include "DataFileError.h"
#include "File.h"
#include "Permissions.h"
#include "TemporaryFile.h"

namespace ExamData::NamedFile {

namespace {

std::string temporaryPrefix(const std::string &name)
{
    return '.' + name + ".tmp";
}

// A new file in `folder` for this process alone, named for this host and process after
// `prefix`; those that gone processes of this host left are removed first.
Detail::File createOwnFile(const std::string &folder, const std::string &prefix, std::string &path)
{
    TemporaryFile::removeStale(folder, prefix);
    path = Detail::joinPath(folder, TemporaryFile::nameFor(prefix, Detail::currentProcessId()).c_str());
    // A file of this name is what an earlier process with this id left.
    Detail::removeIfPresent(path);
    return Detail::File::open(path, Detail::OpenMode::CreateNew);
}

void removeQuietly(const std::string &path)
{
    try {
        Detail::removeIfPresent(path);
    } catch (const DataFileError &) {
        // The failure that ended the write is the one to report; a leftover is removed by the next one.
    }
}

} // namespace

struct Replacement::Open {
    std::string folder;
    std::string target;
    std::string temporary;
    std::optional<Detail::File> file;
    std::uint64_t written = 0;
    bool committed = false;
};

Replacement::Replacement(const std::string &folder, const std::string &name)
    : m_open(std::make_unique<Open>())
{
    m_open->folder = folder;
    m_open->target = Detail::joinPath(folder, name.c_str());
    m_open->file.emplace(createOwnFile(folder, temporaryPrefix(name), m_open->temporary));
    try {
        Detail::Permissions::keepBitsOf(*m_open->file, m_open->target);
    } catch (...) {
        m_open->file.reset();
        removeQuietly(m_open->temporary);
        throw;
    }
}

Replacement::~Replacement()
{
    if (m_open->committed)
        return;
    m_open->file.reset();
    removeQuietly(m_open->temporary);
}

std::string Replacement::nameForLibrary() const
{
    return m_open->file->nameForLibrary();
}

void Replacement::write(std::string_view bytes)
{
    m_open->file->writeAt(m_open->written, bytes);
    m_open->written += bytes.size();
}

void Replacement::commit()
{
    m_open->file->flush();
    m_open->file->close();
    m_open->file.reset();
    Detail::rename(m_open->temporary, m_open->target);
    m_open->committed = true;
    try {
        Detail::flushFolder(m_open->folder);
    } catch (const DataFileError &) {
        // The file is in place and whole; only the moment its name is durable is left to the system.
    }
}

struct Scratch::Open {
    std::string path;
    std::optional<Detail::File> file;
};

Scratch::Scratch(const std::string &folder)
    : m_open(std::make_unique<Open>())
{
    const std::string prefix = temporaryPrefix("export");
    TemporaryFile::removeStale(folder, prefix);
    m_open->path =
        Detail::joinPath(folder, TemporaryFile::nameFor(prefix, Detail::currentProcessId()).c_str());
    m_open->file.emplace(Detail::File::openScratch(m_open->path));
}

Scratch::~Scratch()
{
    m_open->file.reset();
    removeQuietly(m_open->path);
}

std::string Scratch::nameForLibrary() const
{
    return m_open->file->nameForLibrary();
}

std::string Scratch::readAll()
{
    std::string bytes(m_open->file->size(), '\0');
    bytes.resize(m_open->file->readAt(0, bytes.data(), bytes.size()));
    return bytes;
}

std::optional<Identity> identityAt(const std::string &path, bool followLink)
{
    const std::optional<Detail::EntryStatus> status = Detail::statusAt(path, followLink);
    if (!status)
        return std::nullopt;
    return Identity{status->device, status->fileId};
}

std::string readWhole(const std::string &path)
{
    Detail::File file = Detail::File::openNamed(path);
    std::string bytes(file.size(), '\0');
    bytes.resize(file.readAt(0, bytes.data(), bytes.size()));
    file.close();
    return bytes;
}

} // namespace ExamData::NamedFile
