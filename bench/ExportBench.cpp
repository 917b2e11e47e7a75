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

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

using namespace Bench;
namespace QuestionBankFile = ExamData::QuestionBankFile;
namespace ResultsFile = ExamData::ResultsFile;

// A data folder with the full bank and results files.
struct FullFolder {
    FullFolder()
    {
        OverwriteFile(Folder.File(QuestionBankFile::FileName), Files().BankBytes);
        OverwriteFile(Folder.File(ResultsFile::FileName), Files().FullResults);
    }

    QString Path() const { return QString::fromStdString(Folder.Path()); }

    TempFolder Folder;
};

void ExportCsv(benchmark::State &state)
{
    const FullFolder folder;
    for (auto _ : state) {
        const QByteArray csv = ResultsCsv(ReadResults(folder.Path(), QuestionTexts::Skip), ByteOrderMark::With);
        benchmark::DoNotOptimize(csv.constData());
    }
}

void Report(benchmark::State &state)
{
    const FullFolder folder;
    for (auto _ : state) {
        const QByteArray pdf =
            ResultsReport(ReadResults(folder.Path(), QuestionTexts::Read), QDate(2026, 12, 1), QLocale::c());
        benchmark::DoNotOptimize(pdf.constData());
    }
}

void ExportQuestions(benchmark::State &state, TextForm form)
{
    const FullFolder folder;
    for (auto _ : state) {
        const QByteArray text = WriteQuestions(QuestionBankFile::LoadQuestionBank(folder.Folder.Path()).Questions(), form);
        benchmark::DoNotOptimize(text.constData());
    }
}

// Reading the text and saving it as the whole bank, as an import into an empty bank does.
void ImportQuestions(benchmark::State &state, TextForm form)
{
    const TempFolder folder;
    const QByteArray text = WriteQuestions(Files().Bank, form);
    for (auto _ : state) {
        const BankText::ReadResult read = ReadQuestions(text, form);
        if (!read.Problems.empty() || read.Questions.size() != Files().Bank.size())
            state.SkipWithError("the written questions do not read back");
        QuestionBankFile::SaveQuestionBank(folder.Path(), read.Questions);
    }
}

void Register(const char *name, void (*function)(benchmark::State &))
{
    benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMillisecond);
}

void Register(const char *name, void (*function)(benchmark::State &, TextForm), TextForm form)
{
    benchmark::RegisterBenchmark(name, function, form)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    ChooseScale(argc, argv);
    UseOffscreenByDefault();
    QGuiApplication application(argc, argv);

    Register("ExportCsv", ExportCsv);
    Register("Report", Report);
    Register("ExportText", ExportQuestions, TextForm::Text);
    Register("ExportGift", ExportQuestions, TextForm::Gift);
    Register("ImportText", ImportQuestions, TextForm::Text);
    Register("ImportGift", ImportQuestions, TextForm::Gift);

    const std::string records = std::to_string(CurrentScale().Results) + " records";
    const std::string questions = std::to_string(CurrentScale().Questions) + " questions";
    return RunAndReport(argc, argv,
                        {
                            {"Results exported as CSV, " + records, "ExportCsv", "", 1.0},
                            {"Report as PDF, " + records + ", " + questions, "Report", "", 3.0},
                            {"Questions exported as text, " + questions, "ExportText", "", 1.0},
                            {"Questions exported as GIFT, " + questions, "ExportGift", "", 1.0},
                            {"Questions imported from text and saved, " + questions, "ImportText", "", 1.0},
                            {"Questions imported from GIFT and saved, " + questions, "ImportGift", "", 1.0},
                        });
}
