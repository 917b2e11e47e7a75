// Runs a program as a scheduled task or a service starts it: no console to attach to (this
// program is itself built without one) and no standard handles, so that whatever it writes is
// lost; exits with the program's exit status, or 255 when it could not be started.
//   DetachedRun PROGRAM [ARGUMENT...]
// Closing the standard descriptors of `wine` on Linux instead is no model of this: Wine's own
// descriptors then take their numbers, and the exit status is lost.
#include <windows.h>

#include <string>

namespace {

// The rest of this program's own command line, as Windows hands it on: the arguments as typed.
std::wstring commandLineAfterFirstArgument()
{
    const std::wstring line = ::GetCommandLineW();
    const bool quoted = line.starts_with(L'"');
    std::size_t end = quoted ? line.find(L'"', 1) : line.find(L' ');
    if (end == std::wstring::npos)
        return {};
    end = line.find_first_not_of(L' ', end + (quoted ? 1 : 0));
    return end == std::wstring::npos ? std::wstring() : line.substr(end);
}

struct Process {
    PROCESS_INFORMATION info{};
    ~Process()
    {
        if (info.hThread != nullptr)
            ::CloseHandle(info.hThread);
        if (info.hProcess != nullptr)
            ::CloseHandle(info.hProcess);
    }
};

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    std::wstring commandLine = commandLineAfterFirstArgument();
    if (commandLine.empty())
        return 255;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Process process;
    if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                         nullptr, &startup, &process.info)
        == 0)
        return 255;
    ::WaitForSingleObject(process.info.hProcess, INFINITE);
    DWORD status = 255;
    ::GetExitCodeProcess(process.info.hProcess, &status);
    return static_cast<int>(status);
}
