#pragma once

#include <QString>

#include <cstddef>
#include <string>

// What reading the data-folder setting does alike on every system.
namespace DataFolder {

// Longer than any path the system takes.
constexpr std::size_t MaxSettingSize = 4096;

// The folder that the setting's bytes name (one line, an absolute path, at most MaxSettingSize
// bytes), or empty with `problem` saying why they name none.
QString settingFolder(std::string text, QString &problem);

// Whether the setting's path names its folder wherever the program runs; on each system its own.
bool isAbsoluteSetting(const std::string &text);

} // namespace DataFolder
