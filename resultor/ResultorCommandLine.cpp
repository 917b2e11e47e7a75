/*
 * Runs the exports and the printed report from command-line options. resultorMode() looks at the
 * raw arguments to say how the program runs; runResultorCommandLine() parses them, checks the
 * period and then carries out the commands given, in a fixed order. A date or printer that cannot
 * be used throws CommandLineError from inside the work handed to runCommand(). Each command hands
 * back a count of undated results left out, which tellLeftOut() reports.
 */
#include "ResultorCommandLine.h"

#include "ResultsExports.h"
#include "ResultsFile.h"

#include <QCommandLineParser>
#include <QDate>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// A script reading standard output wants the header's first byte to be its first letter.
ByteOrderMark markFor(const QString &path)
{
    return path == QLatin1String("-") ? ByteOrderMark::Without : ByteOrderMark::With;
}

std::optional<QDate> dateOption(const QCommandLineParser &parser, const QCommandLineOption &option)
{
    // An option not given leaves its end of the period open; one given with an unreadable date
    // throws instead, so a mistyped date does not widen the period unnoticed.
    if (!parser.isSet(option))
        return std::nullopt;
    const QString text = parser.value(option);
    const std::optional<QDate> date = isoDate(text);
    if (!date)
        throw CommandLineError(QStringLiteral("--%1 %2 is not a date of the form yyyy-MM-dd (as 2027-01-31)")
                                   .arg(option.names().constFirst(), text));
    return date;
}

ResultsPeriod periodOption(const QCommandLineParser &parser, const QCommandLineOption &from,
                           const QCommandLineOption &to)
{
    const ResultsPeriod period{dateOption(parser, from), dateOption(parser, to)};
    if (const std::optional<QString> problem = period.problem())
        throw CommandLineError(*problem);
    return period;
}

// The printer of that name among the system's printers.
QPrinterInfo printerNamed(const QString &name)
{
    // printerInfo() gives a null object for an unknown name; the errors below then tell a system
    // without printers from a mistyped name.
    const QPrinterInfo printer = QPrinterInfo::printerInfo(name);
    if (!printer.isNull())
        return printer;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty())
        throw CommandLineError(QStringLiteral("there is no printer %1: no printer is set up").arg(name));
    // Both texts go into one arg() call, so a %2 inside a printer name is not taken for a place to
    // fill.
    throw CommandLineError(QStringLiteral("there is no printer %1; the printers are: %2")
                               .arg(name, names.join(QStringLiteral(", "))));
}

int printReport(const ExamData::DataFolderPath &dataFolder, const QString &printerName,
                const ResultsPeriod &period)
{
    QPrinter printer(printerNamed(printerName), QPrinter::HighResolution);
    // No dialog asks for the paper here, so the page size is set to A4 in place of the printer's
    // own default, before painting starts.
    printer.setPageSize(QPageSize(QPageSize::A4));
    return printResultsReport(dataFolder, printer, QDate::currentDate(), period);
}

// What a period left out of one command's file or pages, on standard error.
void tellLeftOut(const QString &command, int undated)
{
    if (undated > 0)
        printReason(QStringLiteral("%1: %2").arg(command, leftOutText(undated)));
}

} // namespace

int runResultorCommandLine(const ExamData::DataFolderPath &dataFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Exports the recorded exam results, or prints their report, without opening a window."));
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
    const QCommandLineOption print(
        QStringLiteral("print-report"),
        QStringLiteral("Prints the report on <printer>, one of the system's printers."),
        QStringLiteral("printer"));
    const QCommandLineOption from(
        QStringLiteral("from"),
        QStringLiteral("Only the results finished on <date> (yyyy-MM-dd) or later; results whose finish "
                       "date does not read as a date are then left out."),
        QStringLiteral("date"));
    const QCommandLineOption to(
        QStringLiteral("to"), QStringLiteral("Only the results finished on <date> (yyyy-MM-dd) or earlier."),
        QStringLiteral("date"));
    parser.addOptions({csv, xlsx, report, print, from, to});
    parseArguments(parser);
    if (!commandGiven(parser, {csv, xlsx, report, print}))
        return 1;
    return runCommand(dataFolder, ExamData::ResultsFile::FileName, [&] {
        // The period is read before the first command, so a bad date stops the work with nothing
        // written. The printer's name is looked up only when printing, after any files asked for.
        const ResultsPeriod period = periodOption(parser, from, to);
        // These are separate tests, not a choice: one run may write the CSV, the spreadsheet and
        // the PDF and print as well, all for the same period.
        if (parser.isSet(csv))
            tellLeftOut(parser.value(csv),
                        exportResultsCsv(dataFolder, parser.value(csv), markFor(parser.value(csv)), period));
        if (parser.isSet(xlsx))
            tellLeftOut(parser.value(xlsx), exportResultsXlsx(dataFolder, parser.value(xlsx), period));
        if (parser.isSet(report))
            tellLeftOut(parser.value(report),
                        writeResultsReport(dataFolder, parser.value(report), QDate::currentDate(), period));
        if (parser.isSet(print))
            tellLeftOut(parser.value(print), printReport(dataFolder, parser.value(print), period));
    });
}

ProgramMode resultorMode(int argc, char **argv)
{
    // The answer for --report stands unless it is CommandLine; then the same arguments are asked
    // about --print-report, and that answer is final.
    const ProgramMode mode = modeOf(argc, argv, "--report");
    return mode == ProgramMode::CommandLine ? modeOf(argc, argv, "--print-report") : mode;
}
