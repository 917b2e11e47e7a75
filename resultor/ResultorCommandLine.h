#pragma once

#include <QString>

// Resultor without its window, for scripts:
//   Resultor --export-csv FILE     the results as CSV ("-" for standard output)
//   Resultor --export-xlsx FILE    the results and the item statistics as a spreadsheet
//   Resultor --report FILE.pdf     the printable report
// They may be given together. Returns the exit status: 0 when everything was written.
int runResultorCommandLine(const QString &dataFolder);
