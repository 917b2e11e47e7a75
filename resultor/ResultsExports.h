#pragma once

#include "ResultsCsv.h"

#include <QDate>
#include <QString>

// Each export of the results, as the menu and the command line run it: the data files in
// `dataFolder` are read at that moment and the file at `path` is written whole or not at all
// (see writeOutputFile). Throw ExamData::DataFileError or UserFileError.
void exportResultsCsv(const QString &dataFolder, const QString &path, ByteOrderMark mark);
void exportResultsXlsx(const QString &dataFolder, const QString &path);
void writeResultsReport(const QString &dataFolder, const QString &path, QDate today);
