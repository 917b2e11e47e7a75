#pragma once

#include "DataFolderPath.h"
#include "QuestionRecord.h"
#include "TestRecord.h"

#include <string>
#include <vector>

// The files the benchmarks run on: generated once per process from fixed seeds, so every run
// measures the same bytes.
namespace Bench {

// How large the generated files are. Full is the largest the formats allow; Small keeps the
// benchmarks working in the test suite in a fraction of a second.
struct Scale {
    int results;         // records in the full results file
    int resultQuestions; // questions the recorded exams had
    int questions;       // questions in the bank
};

inline constexpr Scale FullScale{ExamData::MaxTestRecordCount, 100, ExamData::MaxQuestionCount};
inline constexpr Scale SmallScale{40, 20, 40};

// Chosen once, before anything is generated: "--small" among the arguments selects SmallScale
// and is taken out of them, so that the benchmark library never sees it.
void chooseScale(int &argc, char **argv);
const Scale &currentScale();

// Exams of employees with names and dates as an office writes them, each question answered
// wrongly with a chance of one in five.
std::vector<ExamData::TestRecord> makeResults(int count, int questionCount);

// Questions and answers of the lengths a real bank has (a question of one or two lines, answers
// of a few words), now and then with a character beyond ASCII.
std::vector<ExamData::QuestionRecord> makeBank(int count);

// Writes teststaken.dat holding exactly these records. The bytes come from the data library's
// own record encoder (appending them one by one would take minutes); the file is read back
// through loadTestRecords and must give the same records.
void writeResultsFile(const ExamData::DataFolderPath &folder,
                      const std::vector<ExamData::TestRecord> &records);

// The bytes of one record as teststaken.dat holds them.
std::string recordBytes(const ExamData::TestRecord &record);

// The generated files, made once per process at the chosen scale.
struct DataFiles {
    std::vector<ExamData::TestRecord> records;
    std::string fullResults;  // teststaken.dat with every record
    std::string shortResults; // the same without the last record: one append fills it
    std::vector<ExamData::QuestionRecord> bank;
    std::string bankBytes; // questions.dat of that bank
};

const DataFiles &files();

} // namespace Bench
