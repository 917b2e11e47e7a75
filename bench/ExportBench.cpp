// The exports and imports on the largest files, each as its command line does it from reading
// the data files to the bytes of the file it writes, against an absolute limit.

#include "BenchData.h"
#include "BenchFiles.h"
#include "BenchTable.h"
#include "BenchWindows.h"

#include "QuestionBankFile.h"
#include "QuestionTransfer.h"
#include "ResultsCsv.h"
#include "ResultsFile.h"
#include "ResultsReport.h"
#include "ResultsXlsx.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace Bench;
namespace QuestionBankFile = ExamData::QuestionBankFile;
namespace ResultsFile = ExamData::ResultsFile;

// A data folder with the full bank and results files.
struct FullFolder {
    // Made before a benchmark's loop starts, so writing the two files is not timed. The library
    // may call a benchmark function several times to settle the iteration count, and each call
    // gets its own folder.
    FullFolder()
    {
        overwriteFile(folder.file(QuestionBankFile::FileName), files().bankBytes);
        overwriteFile(folder.file(ResultsFile::FileName), files().fullResults);
    }

    QString path() const { return QString::fromStdString(folder.path()); }
    ExamData::DataFolderPath dataFolder() const { return folder.dataFolder(); }

    // Removes the folder on destruction, along with whatever a benchmark wrote into it.
    TempFolder folder;
};

void exportCsv(benchmark::State &state)
{
    const FullFolder folder;
    for (auto _ : state) {
        // Reading the data files is inside the loop and so part of the measured time, as is
        // freeing the result at the end of the iteration.
        const QByteArray csv =
            resultsCsv(readResults(folder.dataFolder(), QuestionTexts::Skip), ByteOrderMark::With);
        // Keeps the compiler from dropping work whose result nobody uses.
        benchmark::DoNotOptimize(csv.constData());
    }
}

void exportXlsx(benchmark::State &state)
{
    const FullFolder folder;
    // One path for the whole loop, so iterations after the first find the previous workbook there.
    // It lies in the data folder and goes with it.
    const QString workbook = QString::fromStdString(folder.folder.file("results.xlsx"));
    for (auto _ : state)
        writeResultsXlsx(readResults(folder.dataFolder(), QuestionTexts::Read), QLocale::c(), workbook,
                         folder.path());
}

void report(benchmark::State &state)
{
    const FullFolder folder;
    for (auto _ : state) {
        // A fixed date and the C locale keep the input the same on whatever day and machine this
        // runs.
        const QByteArray pdf = resultsReport(readResults(folder.dataFolder(), QuestionTexts::Read),
                                             QDate(2026, 12, 1), QLocale::c());
        benchmark::DoNotOptimize(pdf.constData());
    }
}

void exportQuestions(benchmark::State &state, TextForm form)
{
    const FullFolder folder;
    for (auto _ : state) {
        // The bank is loaded anew in each iteration, so the time covers the load as well as the
        // conversion to `form`.
        const QByteArray text =
            writeQuestions(QuestionBankFile::loadQuestionBank(folder.folder.dataFolder()).questions(), form);
        benchmark::DoNotOptimize(text.constData());
    }
}

// Reading the text and saving it as the whole bank, as an import into an empty bank does.
void importQuestions(benchmark::State &state, TextForm form)
{
    const TempFolder folder;
    // Written once, outside the timing: only reading the text back and saving are measured.
    const QByteArray text = writeQuestions(files().bank, form);
    for (auto _ : state) {
        const BankText::ReadResult read = readQuestions(text, form);
        // SkipWithError marks the run as failed but does not leave the loop body, so the save
        // below still runs. The table then shows the message in place of a time.
        if (!read.problems.empty() || read.questions.size() != files().bank.size())
            state.SkipWithError("the written questions do not read back");
        // The first save goes into a folder without a bank; later ones replace the bank of the
        // iteration before.
        QuestionBankFile::saveQuestionBank(folder.dataFolder(), read.questions);
    }
}

void registerCase(const char *name, void (*function)(benchmark::State &))
{
    // Wall-clock time counts the waits for the disk, which CPU time would leave out. The unit
    // affects the console only, since the collector converts to seconds.
    benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void registerCase(const char *name, void (*function)(benchmark::State &, TextForm), TextForm form)
{
    // The library keeps `form` and passes it on with each call, so one function serves both text
    // forms under two names.
    benchmark::RegisterBenchmark(name, function, form)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    chooseScale(argc, argv);
    // Must come before the application object, which picks its platform plugin from the
    // environment when it is constructed.
    useOffscreenByDefault();
    // Takes the arguments Qt knows out of argc and argv, leaving the rest for runAndReport. It has
    // to outlive the benchmarks, as drawing text for the PDF needs its fonts.
    QGuiApplication application(argc, argv);

    registerCase("ExportCsv", exportCsv);
    registerCase("ExportXlsx", exportXlsx);
    registerCase("Report", report);
    registerCase("ExportText", exportQuestions, TextForm::Text);
    registerCase("ExportGift", exportQuestions, TextForm::Gift);
    registerCase("ImportText", importQuestions, TextForm::Text);
    registerCase("ImportGift", importQuestions, TextForm::Gift);

    const std::string records = std::to_string(currentScale().results) + " records";
    const std::string questions = std::to_string(currentScale().questions) + " questions";
    // The empty floor makes the last number a limit in seconds: 3.0 is shown as "< 3.00 s", and a
    // time of exactly 3 seconds misses it. The second text must match a name registered above, or
    // the row is silently left out.
    return runAndReport(argc, argv,
                        {
                            {"Results exported as CSV, " + records, "ExportCsv", "", 1.0},
                            {"Results and item statistics as a workbook, " + records + ", " + questions,
                             "ExportXlsx", "", 3.0},
                            {"Report as PDF, " + records + ", " + questions, "Report", "", 1.0},
                            {"Questions exported as text, " + questions, "ExportText", "", 1.0},
                            {"Questions exported as GIFT, " + questions, "ExportGift", "", 1.0},
                            {"Questions imported from text and saved, " + questions, "ImportText", "", 1.0},
                            {"Questions imported from GIFT and saved, " + questions, "ImportGift", "", 1.0},
                        });
}
