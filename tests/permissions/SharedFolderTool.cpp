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

// Writes the employee numbers on one line in stored order, so an empty list leaves the bare word
// "records:".
void printRecords(const ExamData::TestRecordList &records)
{
    std::cout << "records:";
    for (int position = 0; position < records.count(); ++position)
        std::cout << ' ' << records.employeeNumber(position);
    std::cout << '\n';
}

void printLoaded(const ExamData::DataFolderPath &folder)
{
    // Loads the file afresh, so the output shows what this user can read back and not what was
    // meant to be written. A load that yields no list prints "records: absent".
    const auto records = ExamData::ResultsFile::loadTestRecords(folder);
    if (records)
        printRecords(*records);
    else
        std::cout << "records: absent\n";
}

void append(const ExamData::DataFolderPath &folder, int number)
{
    // The number alone varies between calls; the rest is fixed, with position 0 as the one wrong
    // question.
    ExamData::ResultsFile::appendTestRecord(folder, TestRecord{number, "Ann", "Lee", "3/4/2024", 60000, {0}});
    printLoaded(folder);
}

void removeFirst(const ExamData::DataFolderPath &folder)
{
    const auto records = ExamData::ResultsFile::loadTestRecords(folder);
    // An empty list has no position 0, so it must leave before at(0) and is reported like a
    // missing one.
    if (!records || records->empty()) {
        std::cout << "records: absent\n";
        return;
    }
    // The removal gets the record just read along with its position, and the list printed is the
    // one it returns, not a second load.
    printRecords(ExamData::ResultsFile::removeTestRecord(folder, 0, records->at(0)).records);
}

void saveOneMore(const ExamData::DataFolderPath &folder)
{
    ExamData::QuestionBank bank = ExamData::QuestionBankFile::loadQuestionBank(folder);
    bank.append(ExamData::QuestionRecord{"Question", {"a", "b", "c", "d"}, 1});
    ExamData::QuestionBankFile::saveQuestionBank(folder, bank);
    // The count comes from a second load, so it shows what the saved bank holds.
    std::cout << "questions: " << ExamData::QuestionBankFile::loadQuestionBank(folder).count() << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 2) {
        std::cerr << "usage: " << argv[0]
                  << " append FOLDER NUMBER | remove FOLDER | save FOLDER | check FOLDER\n";
        return 2;
    }
    const std::string &command = arguments[0];
    const ExamData::DataFolderPath folder(arguments[1]);
    try {
        if (command == "append" && arguments.size() == 3)
            append(folder, std::stoi(arguments[2]));
        else if (command == "remove")
            removeFirst(folder);
        else if (command == "save")
            saveOneMore(folder);
        else if (command == "check")
            ExamData::ResultsFile::checkMayAppend(folder), std::cout << "may record\n";
        else
            return 2;
    } catch (const ExamData::DataFileError &error) {
        // A refusal by the data-files library ends with 1 and its reason on the error stream;
        // wrong usage ends with 2, so a caller can tell them apart.
        std::cerr << error.what() << '\n';
        return 1;
    }
    return EXIT_SUCCESS;
}
