#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The steps that set up an installation of the suite as root: the programs' folder, the data
// folder with the data that earlier versions kept beside the programs, the sample bank, the
// settings beside the programs and the exam recorder's state folder. The data folder is open to
// the members of its group, as the programs' folder of earlier versions was, and a member may
// swap what stands at any name there while the steps run. So no step changes anything through a
// name in such a folder: every folder is opened without following a link and every file in it
// is opened so too, checked on its descriptor (its type, one link, its owner, group and mode)
// and changed through that descriptor; a file that is made is made without a name and given its
// name only once it is complete, never over anything that took that name meanwhile. What does
// not pass its check is left as it is and named in a note.
namespace ExamSetup {

// An installation as the steps set it up.
struct Installation {
    std::string programs; // the programs' folder: made the programs' owner's alone
    std::string data;     // the data folder, made when absent: the programs' owner's and the group's
    std::string sample;   // the sample bank, copied into the data folder when it has no bank
    std::string state;    // the exam recorder's own folder; none when empty
    uid_t programsOwner = 0;
    gid_t programsGroup = 0;
    gid_t group = 0;             // the group that shares the data folder
    uid_t recorder = 0;          // the exam recorder's account, which owns the state folder
    bool turnOnRecorder = false; // writes the setting use-exam-recorder when it is absent
};

// What the steps did that an administrator should know, and what they left alone and why, one
// line each.
using Notes = std::vector<std::string>;

// Runs every step in order. False when a step could not be done at all (a folder to work in is
// missing or others could change what stands at its name); `notes` then says why, and the
// steps before it are done.
bool configure(const Installation &installation, Notes &notes);

} // namespace ExamSetup
