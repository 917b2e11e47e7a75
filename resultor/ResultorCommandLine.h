#pragma once

#include <QString>

// Resultor without its window, for scripts:
//   Resultor --export-csv FILE     the results as CSV ("-" for standard output)
//   Resultor --report FILE.pdf     the printable report
// Both may be given together. Returns the exit status: 0 when everything was written.
int runResultorCommandLine(const QString &dataFolder);
