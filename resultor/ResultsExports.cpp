/*
 * Runs each export in the same three steps: read a fresh snapshot, build the complete file in
 * memory, then write it, so a failed read leaves the output path untouched.
 */
#include "ResultsExports.h"

#include "ResultsReport.h"
#include "ResultsXlsx.h"
#include "UserFile.h"

#include <QLocale>

void exportResultsCsv(const QString &dataFolder, const QString &path, ByteOrderMark mark)
{
    // The CSV has no column for question texts, so they are not read.
    writeOutputFile(path, resultsCsv(readResults(dataFolder, QuestionTexts::Skip), mark), dataFolder);
}

void exportResultsXlsx(const QString &dataFolder, const QString &path)
{
    const ResultsSnapshot results = readResults(dataFolder, QuestionTexts::Read);
    writeOutputFile(path, resultsXlsx(results, QLocale::system()), dataFolder);
}

void writeResultsReport(const QString &dataFolder, const QString &path, QDate today)
{
    const ResultsSnapshot results = readResults(dataFolder, QuestionTexts::Read);
    writeOutputFile(path, resultsReport(results, today, QLocale::system()), dataFolder);
}
