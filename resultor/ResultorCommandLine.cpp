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

void ExportCsv(const QString &dataFolder, const QString &path)
{
    const bool standardOutput = path == QLatin1String("-");
    // A script reading standard output wants the header's first byte to be its first letter.
    const ByteOrderMark mark = standardOutput ? ByteOrderMark::Without : ByteOrderMark::With;
    WriteOutputFile(path, ResultsCsv(ReadResults(dataFolder, QuestionTexts::Skip), mark), dataFolder);
}

void WriteReport(const QString &dataFolder, const QString &path)
{
    const ResultsSnapshot results = ReadResults(dataFolder, QuestionTexts::Read);
    WriteOutputFile(path, ResultsReport(results, QDate::currentDate(), QLocale::system()), dataFolder);
}

} // namespace

int RunResultorCommandLine(const QString &dataFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Exports the recorded exam results, without opening a window."));
    const QCommandLineOption csv(QStringLiteral("export-csv"),
                                 QStringLiteral("Writes the results as CSV to <file> (\"-\" for standard output)."),
                                 QStringLiteral("file"));
    const QCommandLineOption report(QStringLiteral("report"), QStringLiteral("Writes the report as PDF to <file>."),
                                    QStringLiteral("file"));
    parser.addOption(csv);
    parser.addOption(report);
    ParseArguments(parser);
    if (!parser.isSet(csv) && !parser.isSet(report)) {
        PrintReason(QStringLiteral("nothing to do: give --export-csv or --report (see --help)"));
        return 1;
    }
    return RunCommand([&] {
        if (parser.isSet(csv))
            ExportCsv(dataFolder, parser.value(csv));
        if (parser.isSet(report))
            WriteReport(dataFolder, parser.value(report));
    });
}
