// The data-files operations on the largest files, each beside the plain file work it cannot do
// without (its floor), measured in the same run.

#include "BenchData.h"
#include "BenchFiles.h"
#include "BenchTable.h"

#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace Bench;
using ExamData::QuestionRecord;
using ExamData::TestRecord;
namespace QuestionBankFile = ExamData::QuestionBankFile;
namespace ResultsFile = ExamData::ResultsFile;

constexpr const char *CopyName = "copy.dat";

void LoadTestRecords(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, Files().FullResults);
    for (auto _ : state) {
        std::optional<ExamData::TestRecordList> records = ResultsFile::LoadTestRecords(results.Folder.Path());
        state.PauseTiming();
        if (!records || static_cast<std::size_t>(records->Count()) != Files().Records.size())
            state.SkipWithError("the records read are not the ones written");
        records.reset();
        state.ResumeTiming();
    }
}

void ReadResultsFile(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, Files().FullResults);
    for (auto _ : state) {
        std::string bytes = ReadBytes(results.Path);
        benchmark::DoNotOptimize(bytes.data());
        state.PauseTiming();
        bytes = std::string();
        state.ResumeTiming();
    }
}

// The floor of a load that visits every record: the bytes read, then their structure walked.
void WalkResultsFile(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, Files().FullResults);
    for (auto _ : state) {
        std::string bytes = ReadBytes(results.Path);
        const std::size_t found = WalkResultsStructure(bytes);
        state.PauseTiming();
        if (found != Files().Records.size())
            state.SkipWithError("the walk did not find every record");
        bytes = std::string();
        state.ResumeTiming();
    }
}

void AppendTestRecord(benchmark::State &state)
{
    const std::string &before = Files().ShortResults;
    const FolderWith results(ResultsFile::FileName, before);
    for (auto _ : state) {
        ResultsFile::AppendTestRecord(results.Folder.Path(), Files().Records.back());
        state.PauseTiming();
        Restore(results.Path, before.size(), before.substr(0, 2));
        state.ResumeTiming();
    }
}

void AppendRecordBytes(benchmark::State &state)
{
    const std::string &before = Files().ShortResults;
    const FolderWith results(ResultsFile::FileName, before);
    const std::string record = RecordBytes(Files().Records.back());
    for (auto _ : state) {
        AppendAndFlush(results.Path, record);
        state.PauseTiming();
        Restore(results.Path, before.size(), before.substr(0, 2));
        state.ResumeTiming();
    }
}

void RemoveTestRecord(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, Files().FullResults);
    const int middle = static_cast<int>(Files().Records.size() / 2);
    const TestRecord &expected = Files().Records[static_cast<std::size_t>(middle)];
    for (auto _ : state) {
        ResultsFile::RemoveResult removal = ResultsFile::RemoveTestRecord(results.Folder.Path(), middle, expected);
        state.PauseTiming();
        if (removal.Outcome != ResultsFile::RemoveOutcome::Removed)
            state.SkipWithError("the middle record was not removed");
        removal = {};
        OverwriteFile(results.Path, Files().FullResults);
        state.ResumeTiming();
    }
}

void CopyResultsFile(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, Files().FullResults);
    const std::string copy = results.Folder.File(CopyName);
    for (auto _ : state) {
        WriteNewFile(copy, ReadBytes(results.Path));
        state.PauseTiming();
        RemoveAndFlush(results.Folder.Path(), copy);
        state.ResumeTiming();
    }
}

void LoadQuestionBank(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, Files().BankBytes);
    for (auto _ : state) {
        ExamData::QuestionBank questions = QuestionBankFile::LoadQuestionBank(bank.Folder.Path());
        state.PauseTiming();
        if (static_cast<std::size_t>(questions.Count()) != Files().Bank.size())
            state.SkipWithError("the bank read is not the one written");
        questions = {};
        state.ResumeTiming();
    }
}

void ReadBankFile(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, Files().BankBytes);
    for (auto _ : state) {
        std::string bytes = ReadBytes(bank.Path);
        benchmark::DoNotOptimize(bytes.data());
        state.PauseTiming();
        bytes = std::string();
        state.ResumeTiming();
    }
}

void SaveQuestionBank(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, Files().BankBytes);
    for (auto _ : state)
        QuestionBankFile::SaveQuestionBank(bank.Folder.Path(), Files().Bank);
}

// The save after an edit of one question in Quizsmith: the other questions go out as they came.
void SaveEditedQuestionBank(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, Files().BankBytes);
    ExamData::QuestionBank edited = QuestionBankFile::LoadQuestionBank(bank.Folder.Path());
    const int middle = edited.Count() / 2;
    ExamData::QuestionRecord question = edited.At(middle);
    question.QuestionText += '?';
    edited.Set(middle, std::move(question));
    for (auto _ : state)
        QuestionBankFile::SaveQuestionBank(bank.Folder.Path(), edited);
}

void WriteBankFile(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, Files().BankBytes);
    const std::string copy = bank.Folder.File(CopyName);
    for (auto _ : state) {
        WriteNewFile(copy, Files().BankBytes);
        state.PauseTiming();
        RemoveAndFlush(bank.Folder.Path(), copy);
        state.ResumeTiming();
    }
}

// What a fresh process does once, as a program that opens a data file does: `--once <what>
// <folder>`.
constexpr const char *Once = "--once";

int RunOnce(const std::string &what, const std::string &folder)
{
    if (what == "load-bank")
        return QuestionBankFile::LoadQuestionBank(folder).Count() > 0 ? 0 : 1;
    if (what == "load-results")
        return ResultsFile::LoadTestRecords(folder) ? 0 : 1;
    const char *const name = what == "read-bank" ? QuestionBankFile::FileName : ResultsFile::FileName;
    const std::string bytes = ReadBytes(folder + '/' + name);
    return bytes.empty() ? 1 : 0;
}

// A fresh process, cold in memory and with the file warm in the page cache, doing `what` once.
void FreshProcess(benchmark::State &state, const char *what, const char *name, const std::string &bytes)
{
    const FolderWith file(name, bytes);
    for (auto _ : state) {
        if (!RunThisProgram({Once, what, file.Folder.Path()}))
            state.SkipWithError("the fresh process failed");
    }
}

void FreshLoadQuestionBank(benchmark::State &state)
{
    FreshProcess(state, "load-bank", QuestionBankFile::FileName, Files().BankBytes);
}

void FreshReadBankFile(benchmark::State &state)
{
    FreshProcess(state, "read-bank", QuestionBankFile::FileName, Files().BankBytes);
}

void FreshLoadTestRecords(benchmark::State &state)
{
    FreshProcess(state, "load-results", ResultsFile::FileName, Files().FullResults);
}

void FreshReadResultsFile(benchmark::State &state)
{
    FreshProcess(state, "read-results", ResultsFile::FileName, Files().FullResults);
}

void Register(const char *name, void (*function)(benchmark::State &))
{
    benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == Once)
        return RunOnce(argv[2], argv[3]);
    ChooseScale(argc, argv);
    Register("LoadTestRecords", LoadTestRecords);
    Register("ReadResultsFile", ReadResultsFile);
    Register("WalkResultsFile", WalkResultsFile);
    Register("FreshLoadTestRecords", FreshLoadTestRecords);
    Register("FreshReadResultsFile", FreshReadResultsFile);
    Register("AppendTestRecord", AppendTestRecord);
    Register("AppendRecordBytes", AppendRecordBytes);
    Register("RemoveTestRecord", RemoveTestRecord);
    Register("CopyResultsFile", CopyResultsFile);
    Register("LoadQuestionBank", LoadQuestionBank);
    Register("ReadBankFile", ReadBankFile);
    Register("FreshLoadQuestionBank", FreshLoadQuestionBank);
    Register("FreshReadBankFile", FreshReadBankFile);
    Register("SaveQuestionBank", SaveQuestionBank);
    Register("SaveEditedQuestionBank", SaveEditedQuestionBank);
    Register("WriteBankFile", WriteBankFile);

    const std::string records = std::to_string(CurrentScale().Results) + " records";
    const std::string questions = std::to_string(CurrentScale().Questions) + " questions";
    return RunAndReport(argc, argv,
                        {
                            {"LoadTestRecords, " + records + " / walk of the records", "LoadTestRecords",
                             "WalkResultsFile", 1.5},
                            {"LoadTestRecords, fresh process / one reading the bytes", "FreshLoadTestRecords",
                             "FreshReadResultsFile", 2},
                            {"AppendTestRecord to " + records + " less one / write+fsync", "AppendTestRecord",
                             "AppendRecordBytes", 3},
                            {"RemoveTestRecord of the middle one / copy+fsync", "RemoveTestRecord", "CopyResultsFile",
                             1.5},
                            {"LoadQuestionBank, " + questions + " / read bytes", "LoadQuestionBank", "ReadBankFile", 3},
                            {"LoadQuestionBank, fresh process / one reading the bytes", "FreshLoadQuestionBank",
                             "FreshReadBankFile", 1.5},
                            {"SaveQuestionBank, " + questions + " / write+fsync", "SaveQuestionBank", "WriteBankFile",
                             3},
                            {"SaveQuestionBank, one question edited / write+fsync", "SaveEditedQuestionBank",
                             "WriteBankFile", 1.5},
                        });
}
