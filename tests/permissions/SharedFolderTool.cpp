// A command-line door to the data-files library for the test with real users: each call is one
// operation as one user would make it, and prints what that user then sees.
//   exam_shared_folder_tool append FOLDER NUMBER | remove FOLDER | save FOLDER | check FOLDER

#include "DataFileError.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

using ExamData::TestRecord;

void PrintRecords(const ExamData::TestRecordList &records)
{
    std::cout << "records:";
    for (int position = 0; position < records.Count(); ++position)
        std::cout << ' ' << records.EmployeeNumber(position);
    std::cout << '\n';
}

void PrintLoaded(const std::string &folder)
{
    const auto records = ExamData::ResultsFile::LoadTestRecords(folder);
    if (records)
        PrintRecords(*records);
    else
        std::cout << "records: absent\n";
}

void Append(const std::string &folder, int number)
{
    ExamData::ResultsFile::AppendTestRecord(folder, TestRecord{number, "Ann", "Lee", "3/4/2024", 60000, {0}});
    PrintLoaded(folder);
}

void RemoveFirst(const std::string &folder)
{
    const auto records = ExamData::ResultsFile::LoadTestRecords(folder);
    if (!records || records->Empty()) {
        std::cout << "records: absent\n";
        return;
    }
    PrintRecords(ExamData::ResultsFile::RemoveTestRecord(folder, 0, records->At(0)).Records);
}

void SaveOneMore(const std::string &folder)
{
    ExamData::QuestionBank bank = ExamData::QuestionBankFile::LoadQuestionBank(folder);
    bank.Append(ExamData::QuestionRecord{"Question", {"a", "b", "c", "d"}, 1});
    ExamData::QuestionBankFile::SaveQuestionBank(folder, bank);
    std::cout << "questions: " << ExamData::QuestionBankFile::LoadQuestionBank(folder).Count() << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 2) {
        std::cerr << "usage: " << argv[0] << " append FOLDER NUMBER | remove FOLDER | save FOLDER | check FOLDER\n";
        return 2;
    }
    const std::string &command = arguments[0];
    const std::string &folder = arguments[1];
    try {
        if (command == "append" && arguments.size() == 3)
            Append(folder, std::stoi(arguments[2]));
        else if (command == "remove")
            RemoveFirst(folder);
        else if (command == "save")
            SaveOneMore(folder);
        else if (command == "check")
            ExamData::ResultsFile::CheckMayAppend(folder), std::cout << "may record\n";
        else
            return 2;
    } catch (const ExamData::DataFileError &error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return EXIT_SUCCESS;
}
