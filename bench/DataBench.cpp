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

void loadTestRecords(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, files().fullResults);
    for (auto _ : state) {
        std::optional<ExamData::TestRecordList> records =
            ResultsFile::loadTestRecords(results.folder.dataFolder());
        state.PauseTiming();
        if (!records || static_cast<std::size_t>(records->count()) != files().records.size())
            state.SkipWithError("the records read are not the ones written");
        records.reset();
        state.ResumeTiming();
    }
}

void readResultsFile(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, files().fullResults);
    for (auto _ : state) {
        std::string bytes = readBytes(results.path);
        benchmark::DoNotOptimize(bytes.data());
        state.PauseTiming();
        bytes = std::string();
        state.ResumeTiming();
    }
}

// The floor of a load that visits every record: the bytes read, then their structure walked.
void walkResultsFile(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, files().fullResults);
    for (auto _ : state) {
        std::string bytes = readBytes(results.path);
        const std::size_t found = walkResultsStructure(bytes);
        state.PauseTiming();
        if (found != files().records.size())
            state.SkipWithError("the walk did not find every record");
        bytes = std::string();
        state.ResumeTiming();
    }
}

void appendTestRecord(benchmark::State &state)
{
    const std::string &before = files().shortResults;
    const FolderWith results(ResultsFile::FileName, before);
    for (auto _ : state) {
        ResultsFile::appendTestRecord(results.folder.dataFolder(), files().records.back());
        state.PauseTiming();
        restore(results.path, before.size(), before.substr(0, 2));
        state.ResumeTiming();
    }
}

// The floor of an append: the records walked to find their end, two writes and two flushes.
void appendAfterWalk(benchmark::State &state)
{
    const std::string &before = files().shortResults;
    const FolderWith results(ResultsFile::FileName, before);
    const std::string record = recordBytes(files().records.back());
    for (auto _ : state) {
        Bench::appendAfterWalk(results.path, record);
        state.PauseTiming();
        restore(results.path, before.size(), before.substr(0, 2));
        state.ResumeTiming();
    }
}

void removeTestRecord(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, files().fullResults);
    const int middle = static_cast<int>(files().records.size() / 2);
    const TestRecord &expected = files().records[static_cast<std::size_t>(middle)];
    for (auto _ : state) {
        ResultsFile::RemoveResult removal =
            ResultsFile::removeTestRecord(results.folder.dataFolder(), middle, expected);
        state.PauseTiming();
        if (removal.outcome != ResultsFile::RemoveOutcome::Removed)
            state.SkipWithError("the middle record was not removed");
        removal = {};
        overwriteFile(results.path, files().fullResults);
        state.ResumeTiming();
    }
}

// The floor of a removal: the file read and a copy of it renamed over a file of its size, so
// that the floor releases as many blocks as the removal does when it replaces the full file.
void replaceWithCopy(benchmark::State &state)
{
    const FolderWith results(ResultsFile::FileName, files().fullResults);
    const std::string copy = results.folder.file(CopyName);
    overwriteFile(copy, files().fullResults);
    for (auto _ : state)
        replaceAndFlush(results.folder.path(), copy, readBytes(results.path));
}

void loadQuestionBank(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, files().bankBytes);
    for (auto _ : state) {
        ExamData::QuestionBank questions = QuestionBankFile::loadQuestionBank(bank.folder.dataFolder());
        state.PauseTiming();
        if (static_cast<std::size_t>(questions.count()) != files().bank.size())
            state.SkipWithError("the bank read is not the one written");
        questions = {};
        state.ResumeTiming();
    }
}

// The floor of the bank's load: the file mapped as the loader maps it and its questions'
// structure walked, which brings in every page. The mapping goes outside the timing, as the
// loaded bank's does.
void mapBankFile(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, files().bankBytes);
    for (auto _ : state) {
        std::optional<MappedFile> mapped(std::in_place, bank.path);
        const std::size_t found = walkBankStructure(mapped->bytes());
        state.PauseTiming();
        if (found != files().bank.size())
            state.SkipWithError("the walk did not find every question");
        mapped.reset();
        state.ResumeTiming();
    }
}

// The save of a bank made of new questions, as an import into an empty bank does. The bank is
// made once: copying the questions into it is the caller's work, not the save's.
void saveQuestionBank(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, files().bankBytes);
    const ExamData::QuestionBank questions(files().bank);
    for (auto _ : state)
        QuestionBankFile::saveQuestionBank(bank.folder.dataFolder(), questions);
}

// The save after an edit of one question in Quizsmith: the other questions go out as they came.
void saveEditedQuestionBank(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, files().bankBytes);
    ExamData::QuestionBank edited = QuestionBankFile::loadQuestionBank(bank.folder.dataFolder());
    const int middle = edited.count() / 2;
    ExamData::QuestionRecord question = edited.at(middle);
    question.questionText += '?';
    edited.set(middle, std::move(question));
    for (auto _ : state)
        QuestionBankFile::saveQuestionBank(bank.folder.dataFolder(), edited);
}

// The floor of a save: the bank's bytes written to a new file renamed over a bank of the same
// size, as every save of the benchmarks replaces one.
void replaceBankFile(benchmark::State &state)
{
    const FolderWith bank(QuestionBankFile::FileName, files().bankBytes);
    for (auto _ : state)
        replaceAndFlush(bank.folder.path(), bank.path, files().bankBytes);
}

// What a fresh process does once, as a program that opens a data file does: `--once <what>
// <folder>`.
constexpr const char *Once = "--once";

int runOnce(const std::string &what, const ExamData::DataFolderPath &folder)
{
    if (what == "load-bank")
        return QuestionBankFile::loadQuestionBank(folder).count() > 0 ? 0 : 1;
    if (what == "load-results")
        return ResultsFile::loadTestRecords(folder) ? 0 : 1;
    if (what == "map-bank")
        return walkBankStructure(MappedFile(folder.questionBankFile()).bytes()) > 0 ? 0 : 1;
    const std::string bytes = readBytes(folder.resultsFile());
    return bytes.empty() ? 1 : 0;
}

// A fresh process, cold in memory and with the file warm in the page cache, doing `what` once.
void freshProcess(benchmark::State &state, const char *what, const char *name, const std::string &bytes)
{
    const FolderWith file(name, bytes);
    for (auto _ : state) {
        if (!runThisProgram({Once, what, file.folder.path()}))
            state.SkipWithError("the fresh process failed");
    }
}

void freshLoadQuestionBank(benchmark::State &state)
{
    freshProcess(state, "load-bank", QuestionBankFile::FileName, files().bankBytes);
}

void freshMapBankFile(benchmark::State &state)
{
    freshProcess(state, "map-bank", QuestionBankFile::FileName, files().bankBytes);
}

void freshLoadTestRecords(benchmark::State &state)
{
    freshProcess(state, "load-results", ResultsFile::FileName, files().fullResults);
}

void freshReadResultsFile(benchmark::State &state)
{
    freshProcess(state, "read-results", ResultsFile::FileName, files().fullResults);
}

void registerCase(const char *name, void (*function)(benchmark::State &))
{
    benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::string(argv[1]) == Once)
        return runOnce(argv[2], ExamData::DataFolderPath(argv[3]));
    chooseScale(argc, argv);
    registerCase("LoadTestRecords", loadTestRecords);
    registerCase("ReadResultsFile", readResultsFile);
    registerCase("WalkResultsFile", walkResultsFile);
    registerCase("FreshLoadTestRecords", freshLoadTestRecords);
    registerCase("FreshReadResultsFile", freshReadResultsFile);
    registerCase("AppendTestRecord", appendTestRecord);
    registerCase("AppendAfterWalk", appendAfterWalk);
    registerCase("RemoveTestRecord", removeTestRecord);
    registerCase("ReplaceWithCopy", replaceWithCopy);
    registerCase("LoadQuestionBank", loadQuestionBank);
    registerCase("MapBankFile", mapBankFile);
    registerCase("FreshLoadQuestionBank", freshLoadQuestionBank);
    registerCase("FreshMapBankFile", freshMapBankFile);
    registerCase("SaveQuestionBank", saveQuestionBank);
    registerCase("SaveEditedQuestionBank", saveEditedQuestionBank);
    registerCase("ReplaceBankFile", replaceBankFile);

    const std::string records = std::to_string(currentScale().results) + " records";
    const std::string questions = std::to_string(currentScale().questions) + " questions";
    return runAndReport(argc, argv,
                        {
                            {"LoadTestRecords, " + records + " / walk of the records", "LoadTestRecords",
                             "WalkResultsFile", 1.5},
                            {"LoadTestRecords, fresh process / one reading the bytes", "FreshLoadTestRecords",
                             "FreshReadResultsFile", 2},
                            {"AppendTestRecord to " + records + " less one / walk+2 writes+2 fsyncs",
                             "AppendTestRecord", "AppendAfterWalk", 1.5},
                            {"RemoveTestRecord of the middle one / copy replacing the file",
                             "RemoveTestRecord", "ReplaceWithCopy", 1.5},
                            {"LoadQuestionBank, " + questions + " / file mapped and walked",
                             "LoadQuestionBank", "MapBankFile", 3},
                            {"LoadQuestionBank, fresh process / one mapping and walking the file",
                             "FreshLoadQuestionBank", "FreshMapBankFile", 1.5},
                            {"SaveQuestionBank, " + questions + " / new file replacing the bank",
                             "SaveQuestionBank", "ReplaceBankFile", 2},
                            {"SaveQuestionBank, one question edited / new file replacing the bank",
                             "SaveEditedQuestionBank", "ReplaceBankFile", 1.2},
                        });
}
