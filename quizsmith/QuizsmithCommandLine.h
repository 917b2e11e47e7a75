#pragma once

#include "DataFolderPath.h"

// Quizsmith without its window, for scripts:
//   Quizsmith --import FILE    appends the questions of FILE ("-" for standard input) to the
//                              bank and saves it
//   Quizsmith --export FILE    writes the bank to FILE ("-" for standard output)
// The form is GIFT for a name ending in ".gift", the suite's text form otherwise, unless
// --format says. An import with a problem, or with no question, imports nothing and leaves the
// bank untouched; questions of a kind the bank cannot hold are left out only with
// --skip-unsupported. Given together, the import runs first. Returns the exit status: 0 when
// everything was done.
int runQuizsmithCommandLine(const ExamData::DataFolderPath &dataFolder);
