#include "ResultorCommandLine.h"

#include "CommandLine.h"
#include "DataFileError.h"
#include "ResultsCsv.h"
#include "ResultsReport.h"
#include "UserFile.h"

#include <QCommandLineParser>
#include <QDate>
#include <QLocale>

namespace {

void exportCsv(const QString &dataFolder, const QString &path)
{
    const bool standardOutput = path == QLatin1String("-");
    // A script reading standard output wants the header's first byte to be its first letter.
    const ByteOrderMark mark = standardOutput ? ByteOrderMark::Without : ByteOrderMark::With;
    writeOutputFile(path, resultsCsv(readResults(dataFolder, QuestionTexts::Skip), mark), dataFolder);
}

void writeReport(const QString &dataFolder, const QString &path)
{
    const ResultsSnapshot results = readResults(dataFolder, QuestionTexts::Read);
    writeOutputFile(path, resultsReport(results, QDate::currentDate(), QLocale::system()), dataFolder);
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
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Writes the report as PDF to <file>."),
                                    QStringLiteral("file"));
    parser.addOption(csv);
    parser.addOption(report);
    parseArguments(parser);
    if (!parser.isSet(csv) && !parser.isSet(report)) {
        printReason(QStringLiteral("nothing to do: give --export-csv or --report (see --help)"));
        return 1;
    }
    return runCommand([&] {
        if (parser.isSet(csv))
            exportCsv(dataFolder, parser.value(csv));
        if (parser.isSet(report))
            writeReport(dataFolder, parser.value(report));
    });
}
