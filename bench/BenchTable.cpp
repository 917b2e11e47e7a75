/*
 * Turns the times of a Google Benchmark run into a table of text rows, with a verdict on whether a
 * target was met. runAndReport drives it: the library hands finished runs to a TimeCollector,
 * which keeps seconds and error messages under the benchmark's name, and rowsOf then looks up the
 * names in the pairings and builds a ratio, limit or failure row. Rows hold finished text, so the
 * verdict is settled before anything is printed. The collector must have seen the runs before
 * rowsOf asks it.
 */
#include "BenchTable.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace Bench {

namespace {

// `format` must hold exactly one conversion, for a double. Text beyond 63 characters is cut off by
// snprintf.
std::string format(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double secondsPerUnit(benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kNanosecond:
        return 1e-9;
    case benchmark::kMicrosecond:
        return 1e-6;
    case benchmark::kMillisecond:
        return 1e-3;
    case benchmark::kSecond:
        break;
    }
    return 1.0;
}

void appendRows(const char *file, const std::vector<Row> &rows)
{
    std::ofstream out(file, std::ios::app);
    for (const Row &row : rows) {
        out << row.measure << '\t' << row.value << '\t' << row.floor << '\t' << row.ratio << '\t'
            << row.target << '\t' << row.verdict << '\n';
    }
}

} // namespace

std::string timeText(double seconds)
{
    // The unrounded value picks the unit: 0.0005 gives "500.0 us", while exactly 0.001 is already
    // "1.00 ms".
    if (seconds < 1e-3)
        return format("%.1f us", seconds * 1e6);
    if (seconds < 1.0)
        return format("%.2f ms", seconds * 1e3);
    return format("%.2f s", seconds);
}

std::string megabytesText(double bytes)
{
    return format("%.1f MB", bytes / (1024.0 * 1024.0));
}

Row ratioRow(const std::string &measure, double value, double floor, double targetRatio, Unit unit)
{
    const auto text = [unit](double amount) {
        return unit == Unit::Bytes ? megabytesText(amount) : timeText(amount);
    };
    // Without a positive floor there is no division: the column shows "-" and the verdict is
    // MISSED. The verdict uses the unrounded ratio, so 1.504 against 1.5 prints as "1.50x" and is
    // still MISSED.
    const double ratio = floor > 0 ? value / floor : 0;
    return {measure,
            text(value),
            text(floor),
            floor > 0 ? format("%.2fx", ratio) : "-",
            "<= " + format("%g", targetRatio) + "x",
            floor > 0 && ratio <= targetRatio ? "met" : "MISSED"};
}

Row limitRow(const std::string &measure, double seconds, double limitSeconds)
{
    return {measure,
            timeText(seconds),
            "-",
            "-",
            "< " + timeText(limitSeconds),
            seconds < limitSeconds ? "met" : "MISSED"};
}

Row missingRow(const std::string &measure, const std::string &why)
{
    return {measure, "-", "-", "-", "-", "FAILED: " + why};
}

void printTable(const std::vector<Row> &rows)
{
    std::printf("\n%-86s %12s %12s %9s %10s  %s\n", "measure", "value", "floor", "ratio", "target",
                "verdict");
    for (const Row &row : rows) {
        std::printf("%-86s %12s %12s %9s %10s  %s\n", row.measure.c_str(), row.value.c_str(),
                    row.floor.c_str(), row.ratio.c_str(), row.target.c_str(), row.verdict.c_str());
    }
    std::fflush(stdout);
}

void reportTable(const std::vector<Row> &rows)
{
    printTable(rows);
    // A variable that is set but empty counts as not set.
    if (const char *file = std::getenv("EXAM_BENCH_TABLE"); file != nullptr && *file != '\0')
        appendRows(file, rows);
}

TimeCollector::TimeCollector()
    : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular)
{
}

void TimeCollector::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        // The name as registered, without the suffix UseRealTime adds to the printed one, so that
        // a Pairing can find it.
        const std::string &name = run.run_name.function_name;
        if (run.error_occurred) {
            m_errors[name] = run.error_message;
            continue;
        }
        // The adjusted time is per iteration and in the run's own unit: 250 in milliseconds
        // becomes 0.25.
        const double seconds = run.GetAdjustedRealTime() * secondsPerUnit(run.time_unit);
        // With repetitions, the single runs arrive here as well and are passed over; of the
        // aggregates only the median is kept.
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median")
                m_seconds[name] = seconds;
        } else if (run.repetitions <= 1) {
            m_seconds[name] = seconds;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

bool TimeCollector::seconds(const std::string &name, double &seconds) const
{
    const auto found = m_seconds.find(name);
    // The caller's variable stays untouched when there is no time.
    if (found == m_seconds.end())
        return false;
    seconds = found->second;
    return true;
}

bool TimeCollector::failed(const std::string &name) const
{
    return m_errors.count(name) != 0;
}

std::string TimeCollector::error(const std::string &name) const
{
    const auto found = m_errors.find(name);
    return found == m_errors.end() ? std::string("did not run") : found->second;
}

std::vector<Row> rowsOf(const TimeCollector &times, const std::vector<Pairing> &pairings)
{
    std::vector<Row> rows;
    for (const Pairing &pairing : pairings) {
        double measure = 0;
        double floor = 0;
        if (!times.seconds(pairing.measure, measure)) {
            // A measure left out by --benchmark_filter has no row; one that failed says why.
            if (times.failed(pairing.measure))
                rows.push_back(missingRow(pairing.label, times.error(pairing.measure)));
        } else if (pairing.floor.empty()) {
            // Here the target is a limit in seconds; in the ratio row below it is a factor.
            rows.push_back(limitRow(pairing.label, measure, pairing.target));
        } else if (!times.seconds(pairing.floor, floor)) {
            // A floor that the filter left out ends here too, with "did not run" as the reason.
            rows.push_back(missingRow(pairing.label, times.error(pairing.floor)));
        } else {
            rows.push_back(ratioRow(pairing.label, measure, floor, pairing.target, Unit::Seconds));
        }
    }
    return rows;
}

int runAndReport(int argc, char **argv, const std::vector<Pairing> &pairings)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever is left stops the program
    // before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    reportTable(rowsOf(times, pairings));
    // MISSED and FAILED rows show only in the table; the exit code stays 0.
    return 0;
}

} // namespace Bench
