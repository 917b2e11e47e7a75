#pragma once

#include "CommandLine.h"
#include "DataFolderPath.h"

#include <QString>

// Resultor without its window, for scripts:
//   Resultor --export-csv FILE          the results as CSV ("-" for standard output)
//   Resultor --export-xlsx FILE         the results and the item statistics as a spreadsheet
//   Resultor --report FILE.pdf          the printable report
//   Resultor --print-report PRINTER     the report on one of the system's printers
// They may be given together, and with --from DATE and --to DATE (yyyy-MM-dd, both included) for
// the results of a period. Returns the exit status: 0 when everything was done.
int runResultorCommandLine(const ExamData::DataFolderPath &dataFolder);

// How Resultor runs for these arguments: the report, written or printed, is painted.
ProgramMode resultorMode(int argc, char **argv);
