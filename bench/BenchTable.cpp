#include "BenchTable.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace Bench {

namespace {

std::string Format(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

double SecondsPerUnit(benchmark::TimeUnit unit)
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

void AppendRows(const char *file, const std::vector<Row> &rows)
{
    std::ofstream out(file, std::ios::app);
    for (const Row &row : rows) {
        out << row.Measure << '\t' << row.Value << '\t' << row.Floor << '\t' << row.Ratio << '\t' << row.Target
            << '\t' << row.Verdict << '\n';
    }
}

} // namespace

std::string TimeText(double seconds)
{
    if (seconds < 1e-3)
        return Format("%.1f us", seconds * 1e6);
    if (seconds < 1.0)
        return Format("%.2f ms", seconds * 1e3);
    return Format("%.2f s", seconds);
}

std::string MegabytesText(double bytes)
{
    return Format("%.1f MB", bytes / (1024.0 * 1024.0));
}

Row RatioRow(const std::string &measure, double value, double floor, double targetRatio, Unit unit)
{
    const auto text = [unit](double amount) { return unit == Unit::Bytes ? MegabytesText(amount) : TimeText(amount); };
    const double ratio = floor > 0 ? value / floor : 0;
    return {measure,
            text(value),
            text(floor),
            floor > 0 ? Format("%.2fx", ratio) : "-",
            "<= " + Format("%g", targetRatio) + "x",
            floor > 0 && ratio <= targetRatio ? "met" : "MISSED"};
}

Row LimitRow(const std::string &measure, double seconds, double limitSeconds)
{
    return {measure, TimeText(seconds), "-", "-", "< " + TimeText(limitSeconds),
            seconds < limitSeconds ? "met" : "MISSED"};
}

Row MissingRow(const std::string &measure, const std::string &why)
{
    return {measure, "-", "-", "-", "-", "FAILED: " + why};
}

void PrintTable(const std::vector<Row> &rows)
{
    std::printf("\n%-62s %12s %12s %9s %10s  %s\n", "measure", "value", "floor", "ratio", "target", "verdict");
    for (const Row &row : rows) {
        std::printf("%-62s %12s %12s %9s %10s  %s\n", row.Measure.c_str(), row.Value.c_str(), row.Floor.c_str(),
                    row.Ratio.c_str(), row.Target.c_str(), row.Verdict.c_str());
    }
    std::fflush(stdout);
}

void ReportTable(const std::vector<Row> &rows)
{
    PrintTable(rows);
    if (const char *file = std::getenv("EXAM_BENCH_TABLE"); file != nullptr && *file != '\0')
        AppendRows(file, rows);
}

TimeCollector::TimeCollector()
    : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular)
{
}

void TimeCollector::ReportRuns(const std::vector<Run> &runs)
{
    for (const Run &run : runs) {
        const std::string &name = run.run_name.function_name;
        if (run.error_occurred) {
            errors_[name] = run.error_message;
            continue;
        }
        const double seconds = run.GetAdjustedRealTime() * SecondsPerUnit(run.time_unit);
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median")
                seconds_[name] = seconds;
        } else if (run.repetitions <= 1) {
            seconds_[name] = seconds;
        }
    }
    ConsoleReporter::ReportRuns(runs);
}

bool TimeCollector::Seconds(const std::string &name, double &seconds) const
{
    const auto found = seconds_.find(name);
    if (found == seconds_.end())
        return false;
    seconds = found->second;
    return true;
}

bool TimeCollector::Failed(const std::string &name) const
{
    return errors_.count(name) != 0;
}

std::string TimeCollector::Error(const std::string &name) const
{
    const auto found = errors_.find(name);
    return found == errors_.end() ? std::string("did not run") : found->second;
}

std::vector<Row> RowsOf(const TimeCollector &times, const std::vector<Pairing> &pairings)
{
    std::vector<Row> rows;
    for (const Pairing &pairing : pairings) {
        double measure = 0;
        double floor = 0;
        if (!times.Seconds(pairing.Measure, measure)) {
            // A measure left out by --benchmark_filter has no row; one that failed says why.
            if (times.Failed(pairing.Measure))
                rows.push_back(MissingRow(pairing.Label, times.Error(pairing.Measure)));
        } else if (pairing.Floor.empty()) {
            rows.push_back(LimitRow(pairing.Label, measure, pairing.Target));
        } else if (!times.Seconds(pairing.Floor, floor)) {
            rows.push_back(MissingRow(pairing.Label, times.Error(pairing.Floor)));
        } else {
            rows.push_back(RatioRow(pairing.Label, measure, floor, pairing.Target, Unit::Seconds));
        }
    }
    return rows;
}

int RunAndReport(int argc, char **argv, const std::vector<Pairing> &pairings)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TimeCollector times;
    benchmark::RunSpecifiedBenchmarks(&times);
    benchmark::Shutdown();
    ReportTable(RowsOf(times, pairings));
    return 0;
}

} // namespace Bench
