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
    std::string Path;

    Root()
        : Path((std::filesystem::temp_directory_path() / "exam-fuzz-XXXXXX").string())
    {
        if (mkdtemp(Path.data()) == nullptr)
            Fail("cannot create the scratch folder");
    }
    ~Root()
    {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
};

std::string PathOf(const std::string &folder, const char *fileName)
{
    return folder + "/" + fileName;
}

// The folder `name` of this process, made when first asked for.
const std::string &Folder(const char *name)
{
    static const Root root;
    static std::map<std::string, std::string> folders;
    auto found = folders.find(name);
    if (found == folders.end()) {
        const std::string folder = root.Path + "/" + name;
        std::filesystem::create_directory(folder);
        found = folders.emplace(name, folder).first;
    }
    return found->second;
}

// Removes every file of the folder.
void Clear(const std::string &folder)
{
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove(entry.path());
}

} // namespace

void WriteFile(const std::string &folder, const char *fileName, std::string_view bytes)
{
    std::ofstream out(PathOf(folder, fileName), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush())
        Fail("cannot write the input file");
}

bool ReadFile(const std::string &folder, const char *fileName, std::string &bytes)
{
    std::ifstream in(PathOf(folder, fileName), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool Exists(const std::string &folder, const char *fileName)
{
    return std::filesystem::exists(PathOf(folder, fileName));
}

void Fail(const char *what)
{
    std::fprintf(stderr, "finding: %s\n", what);
    std::abort();
}

const std::string &Empty(const char *name)
{
    const std::string &path = Folder(name);
    Clear(path);
    return path;
}

const std::string &Input(const char *fileName, std::string_view bytes)
{
    const std::string &folder = Empty("input");
    WriteFile(folder, fileName, bytes);
    return folder;
}

} // namespace FuzzFolder
