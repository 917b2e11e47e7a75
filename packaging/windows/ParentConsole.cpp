#include <windows.h>

#include <cstdio>

// The programs are built for the Windows subsystem, so a double click opens no console window.
// Started from a command prompt, what their command-line modes write (--help, --export-csv -)
// goes to that prompt: before main, a program attaches to its parent's console for each of its
// standard output and error that is not already sent elsewhere (a file, a pipe).
namespace {

bool isSentElsewhere(DWORD stream)
{
    const HANDLE handle = ::GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

struct ParentConsole {
    ParentConsole()
    {
        const bool outputElsewhere = isSentElsewhere(STD_OUTPUT_HANDLE);
        const bool errorsElsewhere = isSentElsewhere(STD_ERROR_HANDLE);
        if ((outputElsewhere && errorsElsewhere) || ::AttachConsole(ATTACH_PARENT_PROCESS) == 0)
            return;
        if (!outputElsewhere)
            std::freopen("CONOUT$", "w", stdout);
        if (!errorsElsewhere)
            std::freopen("CONOUT$", "w", stderr);
    }
};

const ParentConsole parentConsole;

} // namespace
