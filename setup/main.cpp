/*
 * Turns the command line of the setup program into an ExamSetup::Installation and runs the steps
 * on it. Options are read into a map, names are looked up as ids and paths are checked before
 * ExamSetup::configure is called, so exit code 2 means that no step has run. Once the steps have
 * run, their notes are printed and the result decides between EXIT_SUCCESS and EXIT_FAILURE.
 */
#include "InstallSteps.h"

#include <cstdlib>
#include <grp.h>
#include <iostream>
#include <map>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

constexpr const char *Usage =
    "usage: exam-suite-setup configure --programs=FOLDER --data=FOLDER --sample=FILE --group=GROUP\n"
    "                                  [--state=FOLDER --recorder=ACCOUNT] [--turn-on-recorder]\n";

// The options as --name=value, and --name alone for a switch; false for anything else.
bool readOptions(int argc, char *argv[], std::map<std::string, std::string> &options)
{
    // Starts behind the program's name and the command word, which main checks itself.
    for (int index = 2; index < argc; ++index) {
        const std::string argument = argv[index];
        if (!argument.starts_with("--"))
            return false;
        const std::size_t equals = argument.find('=');
        // Splits at the first "=", so "--data=/srv/a=b" stores "/srv/a=b" under "data". An option
        // given twice keeps its last value.
        options[argument.substr(2, equals == std::string::npos ? std::string::npos : equals - 2)] =
            equals == std::string::npos ? std::string() : argument.substr(equals + 1);
    }
    return true;
}

bool isAbsolute(const std::string &path)
{
    // Refuses "/" itself and a trailing slash. An option that was left out reads as an empty
    // string and fails here too.
    return path.size() > 1 && path.starts_with('/') && !path.ends_with('/');
}

} // namespace

// Sets up an installation of the suite as root, for the package's maintainer scripts: see
// InstallSteps.h. The programs' folder and the settings get the owner and group of this process.
int main(int argc, char *argv[])
{
    std::map<std::string, std::string> options;
    if (argc < 2 || std::string(argv[1]) != "configure" || !readOptions(argc, argv, options)) {
        std::cerr << Usage;
        return 2;
    }
    ExamSetup::Installation installation;
    installation.programs = options["programs"];
    installation.data = options["data"];
    installation.sample = options["sample"];
    installation.state = options["state"];
    installation.turnOnRecorder = options.contains("turn-on-recorder");
    installation.programsOwner = ::geteuid();
    installation.programsGroup = ::getegid();
    const group *shared = ::getgrnam(options["group"].c_str());
    // The account is looked up only when a state folder is given; without one, --recorder has no
    // effect.
    const passwd *recorder = installation.state.empty() ? nullptr : ::getpwnam(options["recorder"].c_str());
    if (!isAbsolute(installation.programs) || !isAbsolute(installation.data)
        || !isAbsolute(installation.sample)
        || (!installation.state.empty() && !isAbsolute(installation.state))) {
        std::cerr << "exam-suite-setup: every folder and file must be named by its absolute path\n" << Usage;
        return 2;
    }
    if (shared == nullptr || (!installation.state.empty() && recorder == nullptr)) {
        std::cerr << "exam-suite-setup: the group or the recorder's account does not exist\n";
        return 2;
    }
    installation.group = shared->gr_gid;
    installation.recorder = recorder == nullptr ? 0 : recorder->pw_uid;

    ExamSetup::Notes notes;
    const bool done = ExamSetup::configure(installation, notes);
    for (const std::string &note : notes)
        (done ? std::cout : std::cerr) << note << '\n';
    if (!done) {
        std::cerr << "exam-suite-setup: the installation was not set up\n";
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
