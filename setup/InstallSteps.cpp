#include "InstallSteps.h"

#include "Handle.h"
#include "Installation.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ExamSetup {

namespace {

constexpr const char *DataFileNames[] = {ExamData::QuestionBankFile::FileName,
                                         ExamData::ResultsFile::FileName};

using ExamData::Handle;

// An open folder with the path it is named by in notes.
struct Folder {
    Handle handle;
    std::string path;

    std::string pathOf(const char *name) const { return path + '/' + name; }
};

std::string octal(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

std::string kindText(const struct stat &status)
{
    if (S_ISLNK(status.st_mode))
        return "a symbolic link";
    if (S_ISDIR(status.st_mode))
        return "a folder";
    if (S_ISFIFO(status.st_mode))
        return "a named pipe";
    if (S_ISSOCK(status.st_mode))
        return "a socket";
    if (S_ISREG(status.st_mode))
        return status.st_nlink > 1 ? "a file of several names (a hard link)" : "a plain file";
    return "a device";
}

bool fail(Notes &notes, const std::string &path, const char *operation)
{
    notes.push_back("exam-suite: " + path + ": " + operation + " failed: " + std::strerror(errno));
    return false;
}

// What stands at a name in an open folder. Only a plain file or a folder is opened, without
// following a link, and only when the opened one is what was looked at; a pipe or a device is
// never opened, as its open could wait or act.
struct Entry {
    bool present = false;
    struct stat status {};
    Handle handle;

    bool isFolder() const { return handle && S_ISDIR(status.st_mode); }
    bool isPlainFile() const { return handle && S_ISREG(status.st_mode) && status.st_nlink == 1; }
};

Entry lookAt(const Folder &folder, const char *name)
{
    Entry entry;
    if (::fstatat(folder.handle.get(), name, &entry.status, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.present = errno != ENOENT;
        return entry;
    }
    entry.present = true;
    int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC;
    if (S_ISREG(entry.status.st_mode))
        flags |= O_NONBLOCK | O_NOCTTY;
    else if (S_ISDIR(entry.status.st_mode))
        flags |= O_DIRECTORY;
    else
        return entry;
    Handle opened(::openat(folder.handle.get(), name, flags));
    struct stat status {};
    if (!opened || ::fstat(opened.get(), &status) != 0 || status.st_dev != entry.status.st_dev
        || status.st_ino != entry.status.st_ino)
        return entry;
    entry.status = status;
    entry.handle = std::move(opened);
    return entry;
}

// The folder that holds `path`, opened, when nobody but root or `owner` may change its entries:
// then nobody else can swap what stands at the name of `path`.
bool openParent(const std::string &path, uid_t owner, Folder &parent, Notes &notes)
{
    const std::size_t slash = path.rfind('/');
    parent.path = slash == 0 ? std::string("/") : path.substr(0, slash);
    parent.handle = Handle(::open(parent.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (!parent.handle || ::fstat(parent.handle.get(), &status) != 0)
        return fail(notes, parent.path, "open");
    if ((status.st_uid != 0 && status.st_uid != owner) || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        notes.push_back("exam-suite: " + parent.path + " can be changed by users other than root (mode "
                        + octal(status.st_mode) + "): nothing was set up in it");
        return false;
    }
    return true;
}

std::string nameOf(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// Gives the folder `name` in `parent` the owner, group and mode, through its descriptor; makes it
// first when it is absent. Nothing when a link or anything but a folder stands there.
bool ownFolder(const Folder &parent, const std::string &name, uid_t owner, gid_t group, mode_t mode,
               Folder &folder, Notes &notes)
{
    folder.path = parent.pathOf(name.c_str());
    if (::mkdirat(parent.handle.get(), name.c_str(), 0700) != 0 && errno != EEXIST)
        return fail(notes, folder.path, "making the folder");
    Entry entry = lookAt(parent, name.c_str());
    if (!entry.isFolder()) {
        notes.push_back("exam-suite: " + folder.path + " is " + kindText(entry.status)
                        + ", not a folder: it was left as it is");
        return false;
    }
    if ((entry.status.st_uid != owner || entry.status.st_gid != group)
        && ::fchown(entry.handle.get(), owner, group) != 0)
        return fail(notes, folder.path, "changing the owner");
    if ((entry.status.st_mode & 07777) != mode && ::fchmod(entry.handle.get(), mode) != 0)
        return fail(notes, folder.path, "changing the mode");
    folder.handle = std::move(entry.handle);
    return true;
}

// A file made in a folder without a name, given one only once it is complete. Where the file
// system makes no unnamed files, it starts under a name of this process's own that nothing
// stood at.
class NewFile {
public:
    explicit NewFile(const Folder &folder)
        : m_folder(folder)
        , m_handle(::openat(folder.handle.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600))
    {
        if (m_handle || (errno != EOPNOTSUPP && errno != EISDIR))
            return;
        // A member may have taken a name of this kind before: another one is tried.
        for (int attempt = 0; attempt < 100 && !m_handle && (attempt == 0 || errno == EEXIST); ++attempt) {
            m_temporaryName =
                ".exam-suite-setup." + std::to_string(::getpid()) + '.' + std::to_string(attempt);
            m_handle = Handle(::openat(folder.handle.get(), m_temporaryName.c_str(),
                                       O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
        }
        if (!m_handle)
            m_temporaryName.clear();
    }
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;
    ~NewFile()
    {
        if (!m_temporaryName.empty())
            ::unlinkat(m_folder.handle.get(), m_temporaryName.c_str(), 0);
    }

    explicit operator bool() const { return bool(m_handle); }

    bool write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_handle.get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    bool copyFrom(int source)
    {
        char block[65536];
        for (off_t offset = 0;;) {
            const ssize_t got = ::pread(source, block, sizeof block, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                return true;
            if (!write({block, static_cast<std::size_t>(got)}))
                return false;
            offset += got;
        }
    }

    // On disk, with its owner, group and mode.
    bool complete(uid_t owner, gid_t group, mode_t mode)
    {
        return ::fsync(m_handle.get()) == 0 && ::fchown(m_handle.get(), owner, group) == 0
               && ::fchmod(m_handle.get(), mode) == 0;
    }

    // False, with the name left as it is, when something stands at it.
    bool giveName(const char *name)
    {
        const int folder = m_folder.handle.get();
        if (!m_temporaryName.empty()) {
            if (::renameat2(folder, m_temporaryName.c_str(), folder, name, RENAME_NOREPLACE) != 0)
                return false;
            m_temporaryName.clear();
            return true;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(m_handle.get());
        if (::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc only a process that may look up any file may name its unnamed file.
        return errno == ENOENT && ::linkat(m_handle.get(), "", folder, name, AT_EMPTY_PATH) == 0;
    }

private:
    const Folder &m_folder;
    Handle m_handle;
    std::string m_temporaryName;
};

enum class Placed { Named, NameTaken, Failed };

// Writes a new file `name` of the bytes of `source` (a descriptor) or `bytes`, unless something
// stands at the name by the time it is complete.
Placed placeFile(const Folder &folder, const char *name, int source, std::string_view bytes, uid_t owner,
                 gid_t group, mode_t mode, Notes &notes)
{
    NewFile file(folder);
    if (!file) {
        fail(notes, folder.pathOf(name), "making the file");
        return Placed::Failed;
    }
    if (!(source >= 0 ? file.copyFrom(source) : file.write(bytes)) || !file.complete(owner, group, mode)) {
        fail(notes, folder.pathOf(name), "writing the file");
        return Placed::Failed;
    }
    if (file.giveName(name))
        return Placed::Named;
    if (errno != EEXIST) {
        fail(notes, folder.pathOf(name), "naming the file");
        return Placed::Failed;
    }
    notes.push_back("exam-suite: " + folder.pathOf(name)
                    + " appeared while it was written: it was left as it is");
    return Placed::NameTaken;
}

void noteNotPlainFile(const Folder &folder, const char *name, const Entry &entry, const char *outcome,
                      Notes &notes)
{
    notes.push_back("exam-suite: " + folder.pathOf(name) + " is " + kindText(entry.status)
                    + ", not a plain file of one name: " + outcome);
}

// The programs' folder is its owner's alone: the programs refuse to start from a folder that
// others could put code into, as earlier instructions for sharing it let the group do.
bool closeProgramsFolder(const Installation &installation, Folder &programs, Notes &notes)
{
    Folder parent;
    if (!openParent(installation.programs, installation.programsOwner, parent, notes))
        return false;
    const Entry before = lookAt(parent, nameOf(installation.programs).c_str());
    if (!ownFolder(parent, nameOf(installation.programs), installation.programsOwner,
                   installation.programsGroup, 0755, programs, notes))
        return false;
    if ((before.status.st_mode & 07777) != 0755) {
        notes.push_back("exam-suite: " + programs.path + " is now mode 0755 (it was "
                        + octal(before.status.st_mode) + "): only its owner may change it.");
    }
    return true;
}

// The data folder, made when absent; of its modes only the one an earlier version gave is narrowed.
// Left without a descriptor when something else than a folder stands at its name.
bool openDataFolder(const Installation &installation, Folder &data, Notes &notes)
{
    Folder parent;
    if (!openParent(installation.data, installation.programsOwner, parent, notes))
        return false;
    const std::string name = nameOf(installation.data);
    data.path = installation.data;
    if (::mkdirat(parent.handle.get(), name.c_str(), 0700) == 0)
        return ownFolder(parent, name, installation.programsOwner, installation.group, 02770, data, notes);
    if (errno != EEXIST)
        return fail(notes, data.path, "making the folder");
    Entry entry = lookAt(parent, name.c_str());
    if (!entry.isFolder()) {
        notes.push_back("exam-suite: " + data.path + " is " + kindText(entry.status)
                        + ", not a folder: nothing was changed in it");
        return true;
    }
    if (entry.status.st_gid == installation.group && (entry.status.st_mode & 07777) == 02775) {
        if (::fchmod(entry.handle.get(), 02770) != 0)
            return fail(notes, data.path, "changing the mode");
        notes.push_back("exam-suite: " + data.path
                        + " is now mode 2770 (it was 2775): only members of its group may read it.");
    }
    data.handle = std::move(entry.handle);
    return true;
}

// Versions before the data folder kept the data beside the programs: each file moves over,
// unless the data folder has its own.
bool moveOldData(const Installation &installation, const Folder &programs, const Folder &data, Notes &notes)
{
    for (const char *name : DataFileNames) {
        const Entry old = lookAt(programs, name);
        if (!old.present)
            continue;
        if (!old.isPlainFile()) {
            noteNotPlainFile(programs, name, old, "it stays where it is", notes);
            continue;
        }
        const std::string stays = "exam-suite: " + programs.pathOf(name)
                                  + " stays where it is: " + data.pathOf(name) + " is there already.";
        if (lookAt(data, name).present) {
            notes.push_back(stays);
            continue;
        }
        // A data file needs no set-id or sticky bit.
        const mode_t shared = (old.status.st_mode & 0777) | S_IRGRP | S_IWGRP;
        if (::renameat2(programs.handle.get(), name, data.handle.get(), name, RENAME_NOREPLACE) == 0) {
            // The file moved is the one checked, wherever its name is now: it is changed through its
            // descriptor.
            if (::fchown(old.handle.get(), static_cast<uid_t>(-1), installation.group) != 0
                || ::fchmod(old.handle.get(), shared) != 0)
                return fail(notes, data.pathOf(name), "sharing the file with the group");
            continue;
        }
        if (errno == EEXIST) {
            notes.push_back(stays);
            continue;
        }
        if (errno == ENOENT)
            continue; // gone since it was looked at
        // Another file system, or one that cannot rename without replacing: the file is copied.
        if (errno != EXDEV && errno != EINVAL)
            return fail(notes, programs.pathOf(name), "moving the file");
        const Placed copied =
            placeFile(data, name, old.handle.get(), {}, old.status.st_uid, installation.group, shared, notes);
        if (copied == Placed::Failed)
            return false;
        if (copied == Placed::NameTaken)
            continue;
        const Entry still = lookAt(programs, name);
        if (still.present && still.status.st_dev == old.status.st_dev
            && still.status.st_ino == old.status.st_ino && ::unlinkat(programs.handle.get(), name, 0) != 0)
            return fail(notes, programs.pathOf(name), "removing the moved file");
    }
    return true;
}

bool placeSampleBank(const Installation &installation, const Folder &data, Notes &notes)
{
    const char *name = ExamData::QuestionBankFile::FileName;
    if (lookAt(data, name).present)
        return true;
    const Handle sample(::open(installation.sample.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!sample)
        return fail(notes, installation.sample, "open");
    return placeFile(data, name, sample.get(), {}, installation.programsOwner, installation.group, 0660,
                     notes)
           != Placed::Failed;
}

// Only the mode an earlier version gave to the data files of the group is narrowed.
bool narrowDataFiles(const Installation &installation, const Folder &data, Notes &notes)
{
    for (const char *name : DataFileNames) {
        const Entry file = lookAt(data, name);
        if (!file.present)
            continue;
        if (!file.isPlainFile()) {
            noteNotPlainFile(data, name, file, "it was left as it is", notes);
            continue;
        }
        if (file.status.st_gid != installation.group || (file.status.st_mode & 07777) != 0664)
            continue;
        if (::fchmod(file.handle.get(), 0660) != 0)
            return fail(notes, data.pathOf(name), "changing the mode");
        notes.push_back("exam-suite: " + data.pathOf(name)
                        + " is now mode 0660 (it was 0664): only members of its group may read it.");
    }
    return true;
}

// A setting that is there already stays as it is; the programs use only a plain file that its
// owner alone may change.
bool writeSetting(const Installation &installation, const Folder &programs, const char *name,
                  const std::string &content, Notes &notes)
{
    const Entry setting = lookAt(programs, name);
    if (!setting.present)
        return placeFile(programs, name, -1, content, installation.programsOwner, installation.programsGroup,
                         0644, notes)
               != Placed::Failed;
    if (!setting.isPlainFile())
        noteNotPlainFile(programs, name, setting, "the programs do not use it", notes);
    else if (setting.status.st_uid != installation.programsOwner
             || (setting.status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        notes.push_back("exam-suite: " + programs.pathOf(name)
                        + " may be changed by another user than the programs' "
                          "owner (owner "
                        + std::to_string(setting.status.st_uid) + ", mode " + octal(setting.status.st_mode)
                        + "): the programs do not use it");
    return true;
}

// The exam recorder's own folder, where nobody but the recorder may look.
bool ownStateFolder(const Installation &installation, Notes &notes)
{
    Folder parent;
    Folder state;
    return openParent(installation.state, installation.programsOwner, parent, notes)
           && ownFolder(parent, nameOf(installation.state), installation.recorder, installation.group, 0700,
                        state, notes);
}

} // namespace

bool configure(const Installation &installation, Notes &notes)
{
    Folder programs;
    if (!closeProgramsFolder(installation, programs, notes))
        return false;
    Folder data;
    if (!openDataFolder(installation, data, notes))
        return false;
    if (data.handle
        && (!moveOldData(installation, programs, data, notes) || !placeSampleBank(installation, data, notes)
            || !narrowDataFiles(installation, data, notes)))
        return false;
    if (!writeSetting(installation, programs, ExamData::Installation::DataFolderSettingName,
                      installation.data + '\n', notes))
        return false;
    if (installation.turnOnRecorder
        && !writeSetting(installation, programs, ExamData::Installation::RecorderSettingName, {}, notes))
        return false;
    return installation.state.empty() || ownStateFolder(installation, notes);
}

} // namespace ExamSetup
