/*
 * Runs each export from the data files to its target: a CSV file, a spreadsheet, a PDF or a
 * printer. Each function takes a fresh snapshot through resultsOf(), passes it to the writer of
 * its format, and returns the count of undated results that the period left out. leftOutText()
 * turns that count into a sentence for the user.
 */
#include "ResultsExports.h"

#include "ResultsReport.h"
#include "ResultsXlsx.h"
#include "UserFile.h"

#include <QLocale>
#include <QPrinter>

namespace {

ResultsSnapshot resultsOf(const ExamData::DataFolderPath &dataFolder, QuestionTexts texts,
                          const ResultsPeriod &period)
{
    ResultsSnapshot results = readResults(dataFolder, texts);
    keepPeriod(results, period, QLocale::system());
    return results;
}

} // namespace

int exportResultsCsv(const ExamData::DataFolderPath &dataFolder, const QString &path, ByteOrderMark mark,
                     const ResultsPeriod &period)
{
    // The CSV names wrong questions by number only, so the question texts are not read.
    const ResultsSnapshot results = resultsOf(dataFolder, QuestionTexts::Skip, period);
    writeOutputFile(path, resultsCsv(results, mark), dataFolder);
    return results.undatedLeftOut;
}

int exportResultsXlsx(const ExamData::DataFolderPath &dataFolder, const QString &path,
                      const ResultsPeriod &period)
{
    const ResultsSnapshot results = resultsOf(dataFolder, QuestionTexts::Read, period);
    // The spreadsheet writer creates its file itself, so it is handed the name and folder to write
    // to instead of returning bytes.
    writeOutputFileBy(path, dataFolder, [&results](const QString &name, const QString &folder) {
        writeResultsXlsx(results, QLocale::system(), name, folder);
    });
    return results.undatedLeftOut;
}

int writeResultsReport(const ExamData::DataFolderPath &dataFolder, const QString &path, QDate today,
                       const ResultsPeriod &period)
{
    const ResultsSnapshot results = resultsOf(dataFolder, QuestionTexts::Read, period);
    writeOutputFile(path, resultsReport(results, today, QLocale::system()), dataFolder);
    return results.undatedLeftOut;
}

int printResultsReport(const ExamData::DataFolderPath &dataFolder, QPrinter &printer, QDate today,
                       const ResultsPeriod &period)
{
    const ResultsSnapshot results = resultsOf(dataFolder, QuestionTexts::Read, period);
    // Coordinates then count from the paper's edge, as the report draws its own margins.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Exam results"));
    printer.setCreator(QStringLiteral("Resultor"));
    paintResultsReport(printer, results, today, QLocale::system());
    // Painting returns no result, so the printer's state afterwards is what tells that the job
    // failed or was aborted.
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw UserFileError(
            QStringLiteral("The report could not be printed on %1.").arg(printer.printerName()));
    return results.undatedLeftOut;
}

QString leftOutText(int undated)
{
    // Callers take the empty text as nothing to tell.
    if (undated == 0)
        return {};
    if (undated == 1)
        return QStringLiteral(
            "1 result is left out of the period, as its finish date does not read as a date.");
    return QStringLiteral(
               "%1 results are left out of the period, as their finish dates do not read as dates.")
        .arg(undated);
}
