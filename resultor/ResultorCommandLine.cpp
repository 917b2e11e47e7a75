#include "ResultorCommandLine.h"

#include "CommandLine.h"
#include "DataFileError.h"
#include "ResultsExports.h"

#include <QCommandLineParser>
#include <QDate>

namespace {

void exportCsv(const QString &dataFolder, const QString &path)
{
    // A script reading standard output wants the header's first byte to be its first letter.
    const ByteOrderMark mark = path == QLatin1String("-") ? ByteOrderMark::Without : ByteOrderMark::With;
    exportResultsCsv(dataFolder, path, mark);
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
    parseArguments(parser);
    if (!parser.isSet(csv) && !parser.isSet(xlsx) && !parser.isSet(report)) {
        printReason(
            QStringLiteral("nothing to do: give --export-csv, --export-xlsx or --report (see --help)"));
        return 1;
    }
    return runCommand([&] {
        if (parser.isSet(csv))
            exportCsv(dataFolder, parser.value(csv));
        if (parser.isSet(xlsx))
            exportResultsXlsx(dataFolder, parser.value(xlsx));
        if (parser.isSet(report))
            writeResultsReport(dataFolder, parser.value(report), QDate::currentDate());
    });
}
