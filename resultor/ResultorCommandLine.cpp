/*
 * Carries out the exports named on the command line and returns the exit code. The options are
 * declared, parsed and checked for at least one export before the work is handed to runCommand()
 * as one function. The exports do not exclude each other: a single call can ask for all three,
 * which are then taken in the order CSV, spreadsheet, report.
 */
#include "ResultorCommandLine.h"

#include "CommandLine.h"
#include "DataFolder.h"
#include "ResultsExports.h"
#include "ResultsFile.h"

#include <QCommandLineParser>
#include <QDate>

namespace {

// A script reading standard output wants the header's first byte to be its first letter.
ByteOrderMark markFor(const QString &path)
{
    return path == QLatin1String("-") ? ByteOrderMark::Without : ByteOrderMark::With;
}

} // namespace

int runResultorCommandLine(const QString &dataFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Exports the recorded exam results, without opening a window."));
    const QCommandLineOption csv(
        QStringLiteral("export-csv"),
        QStringLiteral("Writes the results as CSV to <file> (\"-\" for standard output)."),
        QStringLiteral("file"));
    const QCommandLineOption xlsx(
        QStringLiteral("export-xlsx"),
        QStringLiteral("Writes the results and the item statistics as a spreadsheet (.xlsx) to <file>."),
        QStringLiteral("file"));
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Writes the report as PDF to <file>."),
                                    QStringLiteral("file"));
    parser.addOption(csv);
    parser.addOption(xlsx);
    parser.addOption(report);
    // The options have to be added by now, as QCommandLineParser reports those it does not know as
    // errors.
    parseArguments(parser);
    if (!parser.isSet(csv) && !parser.isSet(xlsx) && !parser.isSet(report)) {
        printReason(
            QStringLiteral("nothing to do: give --export-csv, --export-xlsx or --report (see --help)"));
        return 1;
    }
    // The function captures the parser and the options by reference; they are locals here, so it
    // must not be called after this return.
    return runCommand(DataFolder::nativePath(dataFolder), ExamData::ResultsFile::FileName, [&] {
        if (parser.isSet(csv))
            exportResultsCsv(dataFolder, parser.value(csv), markFor(parser.value(csv)));
        if (parser.isSet(xlsx))
            exportResultsXlsx(dataFolder, parser.value(xlsx));
        if (parser.isSet(report))
            writeResultsReport(dataFolder, parser.value(report), QDate::currentDate());
    });
}
