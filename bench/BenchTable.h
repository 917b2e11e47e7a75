#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The table every benchmark program ends with: each measure beside its floor from the same run,
// the ratio and the target. When EXAM_BENCH_TABLE names a file, the rows are also appended to
// it (tab-separated), so that bench/run can print the rows of all programs as one table.
namespace Bench {

struct Row {
    std::string measure;
    std::string value;
    std::string floor;
    std::string ratio;
    std::string target;
    std::string verdict;
};

enum class Unit { Seconds, Bytes };

// A measure against a floor: met when value <= ratio * floor.
Row ratioRow(const std::string &measure, double value, double floor, double targetRatio, Unit unit);
// A measure against an absolute limit in seconds: met when value < limit.
Row limitRow(const std::string &measure, double seconds, double limitSeconds);
Row missingRow(const std::string &measure, const std::string &why);

std::string timeText(double seconds);
std::string megabytesText(double bytes);

void printTable(const std::vector<Row> &rows);
// Prints the table and hands the rows to bench/run.
void reportTable(const std::vector<Row> &rows);

// Passes every run on to the console and keeps each benchmark's real time per iteration: the
// median when there are repetitions, else the one run.
class TimeCollector : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved log stays plain text.
    TimeCollector();

    void ReportRuns(const std::vector<Run> &runs) override;

    // Seconds per iteration; false when the benchmark did not run or failed.
    bool seconds(const std::string &name, double &seconds) const;
    bool failed(const std::string &name) const;
    std::string error(const std::string &name) const;

private:
    std::map<std::string, double> m_seconds;
    std::map<std::string, std::string> m_errors;
};

// One line of the table: the benchmark `measure` against `floor` (ratio target), or against an
// absolute limit when `floor` is empty.
struct Pairing {
    std::string label;
    std::string measure;
    std::string floor;
    double target; // a ratio, or the limit in seconds when Floor is empty
};

std::vector<Row> rowsOf(const TimeCollector &times, const std::vector<Pairing> &pairings);

// Runs the registered benchmarks with the given arguments and reports the table.
int runAndReport(int argc, char **argv, const std::vector<Pairing> &pairings);

} // namespace Bench
