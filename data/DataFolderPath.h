#pragma once

#include <string>

namespace ExamData {

// The data folder, where questions.dat and teststaken.dat are kept. A program makes it once,
// where it finds its data folder, and hands this value on to everything that works on the files.
// It holds the folder's path as the system's calls take it: in the file system's own encoding, and
// in UTF-8 on Windows, whose file layer converts it for the system. A message shows the folder
// through folderText of the programs' common core.
class DataFolderPath {
public:
    explicit DataFolderPath(std::string native);

    const std::string &native() const { return m_native; }

    // The path of the file `name` in the folder.
    std::string filePath(const char *name) const;
    // questions.dat in the folder.
    std::string questionBankFile() const;
    // teststaken.dat in the folder.
    std::string resultsFile() const;

    friend bool operator==(const DataFolderPath &, const DataFolderPath &) = default;

private:
    std::string m_native;
};

} // namespace ExamData
