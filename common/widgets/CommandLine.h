#pragma once

#include "DataFolderPath.h"
#include "Failures.h"

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QCommandLineOption;
class QCommandLineParser;

// Given any argument, a program does its work on the command line and opens no window; with
// none it opens its window. The command line needs no display and starts no window system: its
// application is a QCoreApplication. Only a command that paints (Resultor's PDF report) runs on
// the offscreen platform, which has the fonts and the painting that a PDF needs.
enum class ProgramMode { Window, CommandLine, PaintingCommandLine };

// The mode for the arguments; `paintingOption` ("--report") is the option, if any, whose work
// paints.
ProgramMode modeOf(int argc, char **argv, std::string_view paintingOption = {});

// A QApplication for the window, a QCoreApplication or an offscreen QGuiApplication for the
// command line; each knows the suite's version.
std::unique_ptr<QCoreApplication> makeApplication(ProgramMode mode, int &argc, char **argv);

// Adds --help and --version and parses the program's arguments. --help and --version print to
// standard output and end the program with status 0; an unknown option or an argument that is
// not an option's value ends it with a one-line reason on standard error and status 1. None of
// them opens a window, on any system: a command line run where nobody watches never waits.
void parseArguments(QCommandLineParser &parser);

// The command line of a program that has no commands, only --help and --version: anything else
// ends it with a reason and status 1.
int runHelpAndVersionOnly(const QString &description);

// Prints "<program>: <reason>" on standard error.
void printReason(const QString &reason);

// Does the command's work on data file `fileName` in `folder` and gives the program's exit
// status: 0, or 1 when the data files, running out of memory, a file the user named or the
// command line (a CommandLineError) stopped it, with the reason printed.
int runCommand(const ExamData::DataFolderPath &folder, const char *fileName,
               const std::function<void()> &work);

// The data folder by the same rule as the windows'; a setting that is not used is reported on
// standard error, and the programs' own folder is used instead. A folder that the setting names
// but that cannot be reached is reported there too, and the program ends with status 1.
ExamData::DataFolderPath commandLineDataFolder();

// Whether any of `commands` (one or more) was given. When none was, says so on standard error,
// naming them ("nothing to do: give --import or --export (see --help)").
bool commandGiven(const QCommandLineParser &parser, const QList<QCommandLineOption> &commands);
