#pragma once

#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

// A member of the group racing a step that works on a name in a folder they may write.
namespace LinkRacer {

// Puts a file of the mode that the steps narrow at `target` and, in turn, each kind of entry that
// could mislead them at `spare` (a link to `bait` or to `baitFolder`, a hard link to `hardLinked`,
// a pipe, a folder or nothing), and swaps the two names again and again; never returns. Only
// system calls, as it runs in a child of a test.
[[noreturn]] inline void race(const char *target, const char *spare, const char *bait, const char *baitFolder,
                              const char *hardLinked)
{
    for (unsigned round = 0;; ++round) {
        for (const char *name : {target, spare}) {
            const int file = ::open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
            if (file >= 0)
                ::fchmod(file, 0664);
            ::close(file);
        }
        ::unlink(spare);
        ::rmdir(spare);
        switch (round % 6) {
        case 0:
            ::symlink(bait, spare);
            break;
        case 1:
            ::symlink(baitFolder, spare);
            break;
        case 2:
            ::link(hardLinked, spare);
            break;
        case 3:
            ::mkfifo(spare, 0664);
            break;
        case 4:
            ::mkdir(spare, 0775);
            break;
        default:
            break;
        }
        if (::access(target, F_OK) != 0 && ::faccessat(AT_FDCWD, target, F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
            const int file = ::open(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
            ::fchmod(file, 0664);
            ::close(file);
        }
        for (int swap = 0; swap < 64; ++swap)
            ::renameat2(AT_FDCWD, target, AT_FDCWD, spare, RENAME_EXCHANGE);
    }
}

} // namespace LinkRacer
