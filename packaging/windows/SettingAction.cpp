// The installer's action that writes the setting data-folder beside the programs: one line, the
// data folder's path in UTF-8 as the programs read it, and a CR LF. cmd's echo, which wrote it
// before, writes in one of the PC's 8-bit code pages, so a folder named with letters outside
// ASCII came out garbled. The deferred action gets "SETTING-FILE|DATA-FOLDER" as its data (a
// path holds no "|").
#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <string>

namespace {

std::wstring actionData(MSIHANDLE install)
{
    DWORD size = 0;
    wchar_t none[1] = L"";
    if (::MsiGetPropertyW(install, L"CustomActionData", none, &size) != ERROR_MORE_DATA)
        return {};
    std::wstring data(size + 1, L'\0');
    ++size;
    if (::MsiGetPropertyW(install, L"CustomActionData", data.data(), &size) != ERROR_SUCCESS)
        return {};
    data.resize(size);
    return data;
}

std::string utf8(const std::wstring &text)
{
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), converted.data(), size, nullptr,
                          nullptr);
    return converted;
}

class FileHandle {
public:
    explicit FileHandle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~FileHandle()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_handle);
    }
    FileHandle(const FileHandle &) = delete;
    FileHandle &operator=(const FileHandle &) = delete;

    HANDLE get() const { return m_handle; }

private:
    const HANDLE m_handle;
};

bool writeSetting(const std::wstring &file, const std::wstring &folder)
{
    const std::string line = utf8(folder) + "\r\n";
    const FileHandle setting(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return setting.get() != INVALID_HANDLE_VALUE
           && ::WriteFile(setting.get(), line.data(), DWORD(line.size()), &written, nullptr) != 0
           && written == line.size() && ::FlushFileBuffers(setting.get()) != 0;
}

} // namespace

extern "C" __declspec(dllexport) UINT __stdcall WriteDataFolderSetting(MSIHANDLE install)
{
    const std::wstring data = actionData(install);
    const std::size_t separator = data.find(L'|');
    if (separator == std::wstring::npos || separator + 1 == data.size())
        return ERROR_INSTALL_FAILURE;
    return writeSetting(data.substr(0, separator), data.substr(separator + 1)) ? ERROR_SUCCESS
                                                                               : ERROR_INSTALL_FAILURE;
}
