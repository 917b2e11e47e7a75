/*
 * Gives a fuzz target its named scratch folders below one root per process, with the file access
 * it needs on them. A request goes through folder, which creates a folder once and then keeps
 * handing out the same path object; empty deletes its contents, and input puts a single file on
 * top. The root and the map live in function statics, so nothing is created before the first
 * request. A scratch root or file that cannot be written ends in fail.
 */
#include "FuzzFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>
#include <unistd.h>

namespace FuzzFolder {

namespace {

// The process's own folder, removed again when the process ends normally.
struct Root {
    std::string path;

    Root()
        : path((std::filesystem::temp_directory_path() / "exam-fuzz-XXXXXX").string())
    {
        // mkdtemp overwrites the X characters inside path itself, so path holds the real name from
        // here on.
        if (mkdtemp(path.data()) == nullptr)
            fail("cannot create the scratch folder");
    }
    ~Root()
    {
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would terminate the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The folder `name` of this process, made when first asked for.
const ExamData::DataFolderPath &folder(const char *name)
{
    static const Root Root;
    static std::map<std::string, ExamData::DataFolderPath> folders;
    auto found = folders.find(name);
    if (found == folders.end()) {
        const std::string folder = Root.path + "/" + name;
        std::filesystem::create_directory(folder);
        found = folders.emplace(name, ExamData::DataFolderPath(folder)).first;
    }
    // A std::map keeps its elements in place when others are added, so a caller can hold the input
    // and output folders at once.
    return found->second;
}

// Removes every file of the folder.
void clear(const ExamData::DataFolderPath &folder)
{
    for (const auto &entry : std::filesystem::directory_iterator(folder.native()))
        std::filesystem::remove(entry.path());
}

} // namespace

void writeFile(const ExamData::DataFolderPath &folder, const char *fileName, std::string_view bytes)
{
    std::ofstream out(folder.filePath(fileName), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The flush brings out a late write error here, where the destructor would swallow it; a
    // failed open shows here too.
    if (!out.flush())
        fail("cannot write the input file");
}

bool readFile(const ExamData::DataFolderPath &folder, const char *fileName, std::string &bytes)
{
    std::ifstream in(folder.filePath(fileName), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool exists(const ExamData::DataFolderPath &folder, const char *fileName)
{
    return std::filesystem::exists(folder.filePath(fileName));
}

void fail(const char *what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    // abort runs no static destructors, so the scratch root stays on disk after a finding.
    std::abort();
}

const ExamData::DataFolderPath &empty(const char *name)
{
    const ExamData::DataFolderPath &path = folder(name);
    clear(path);
    return path;
}

const ExamData::DataFolderPath &input(const char *fileName, std::string_view bytes)
{
    const ExamData::DataFolderPath &folder = empty("input");
    writeFile(folder, fileName, bytes);
    return folder;
}

} // namespace FuzzFolder
