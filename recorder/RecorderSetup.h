#pragma once

#include <string>

// What the recorder makes sure of before it takes a request: a process apart from its caller's
// environment, and an installation that only root can change.
namespace ExamRecorder::Setup {

// Drops every environment variable, opens the standard descriptors that are closed (on
// /dev/null) and keeps a broken pipe from ending the process before it can finish a write.
void cleanProcess();

// The data folder of the installation the recorder belongs to, from the setting beside it.
// Empty, with `problem` saying why, when the recorder must not run: its folder, a folder above it
// or its setting could be changed by a user (with the group's rights, only root may own them),
// there is no usable setting, or the data folder it names is not kept from outsiders.
std::string dataFolder(std::string &problem);

} // namespace ExamRecorder::Setup
