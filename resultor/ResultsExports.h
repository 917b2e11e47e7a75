#pragma once

#include "DataFolderPath.h"
#include "ResultsCsv.h"
#include "ResultsPeriod.h"

#include <QDate>
#include <QString>

class QPrinter;

// Each export of the results, as the menu and the command line run it: the data files in
// `dataFolder` are read at that moment, the results of `period` kept (see keepPeriod, with the
// system's short date), and the file at `path` is written whole or not at all (see
// writeOutputFile). Each returns how many results the period left out because their finish date
// does not read as a date. Throw ExamData::DataFileError or UserFileError.
int exportResultsCsv(const ExamData::DataFolderPath &dataFolder, const QString &path, ByteOrderMark mark,
                     const ResultsPeriod &period);
int exportResultsXlsx(const ExamData::DataFolderPath &dataFolder, const QString &path,
                      const ResultsPeriod &period);
int writeResultsReport(const ExamData::DataFolderPath &dataFolder, const QString &path, QDate today,
                       const ResultsPeriod &period);
// The report's pages on `printer`, as the PDF has them. Throws UserFileError when the printer
// cannot take them.
int printResultsReport(const ExamData::DataFolderPath &dataFolder, QPrinter &printer, QDate today,
                       const ResultsPeriod &period);

// What the user is told of the results that a period left out, or an empty text.
QString leftOutText(int undated);
