#pragma once

#include "ResultsSnapshot.h"

#include <QLocale>
#include <QString>

// The results as an Office Open XML workbook, for a spreadsheet program, with the types kept.
// Sheet "Results", one row per record in file order: the employee number as a text of six digits,
// first and last name, the finish date as a date cell where the stored text reads as `locale`'s
// short date (as text otherwise), the total time as a duration ([h]:mm:ss), the number of wrong
// answers, the wrong questions as a text ("1, 5, 7"), the percentage as a number rounded to one
// decimal and the verdict, both empty where the bank as it is now cannot score the record.
// Sheet "Item statistics": the questions of the bank, those to look at first, with facility,
// discrimination and why each is flagged, and below them what each column and flag means. Both
// sheets have a frozen header row and a filter, and print landscape, one page wide, with the
// header row on every page.
// `results` needs the question texts. The workbook is written to the file `path` (which the
// library opens by that name), with the library's own temporary files, removed as soon as they
// are made, in `workFolder`. Throws UserFileError when the workbook cannot be made.
void writeResultsXlsx(const ResultsSnapshot &results, const QLocale &locale, const QString &path,
                      const QString &workFolder);
