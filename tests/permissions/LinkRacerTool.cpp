// A member of the group racing the package's install steps, for the test of the installed package:
//   exam_link_racer BAIT_FILE BAIT_FOLDER HARD_LINKED_FILE NAME...
// races at each NAME (see LinkRacer.h), one process each, with NAME.spare beside it, until it is
// told to stop with SIGTERM; it then ends its racers and itself.
#include "LinkRacer.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fputs("usage: exam_link_racer BAIT_FILE BAIT_FOLDER HARD_LINKED_FILE NAME...\n", stderr);
        return 2;
    }
    sigset_t stop;
    ::sigemptyset(&stop);
    ::sigaddset(&stop, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &stop, nullptr);
    std::vector<std::string> spares;
    for (int index = 4; index < argc; ++index)
        spares.push_back(std::string(argv[index]) + ".spare");
    std::vector<pid_t> racers;
    for (int index = 4; index < argc; ++index) {
        const pid_t racer = ::fork();
        if (racer == 0)
            LinkRacer::race(argv[index], spares[static_cast<std::size_t>(index - 4)].c_str(), argv[1],
                            argv[2], argv[3]);
        if (racer > 0)
            racers.push_back(racer);
    }
    int signal = 0;
    ::sigwait(&stop, &signal);
    for (const pid_t racer : racers) {
        ::kill(racer, SIGKILL);
        ::waitpid(racer, nullptr, 0);
    }
    return 0;
}
