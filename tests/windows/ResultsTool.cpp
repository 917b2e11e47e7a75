// Works on a folder's results file as the programs do, from the command line, so that a test can
// run Linux and Windows copies of it side by side on one folder (what a Windows program prints
// to a pipe under Wine may be lost, so the answers are files and exit codes):
//   ResultsTool hold FOLDER SECONDS [OPERATION]
//                                        stops OPERATION (append, the default; remove; or save,
//                                        of the bank) at its first write, holding what it holds
//                                        then (an append and a removal the file's lock), makes
//                                        FOLDER/held and keeps it that long, or until
//                                        FOLDER/release appears
//   ResultsTool append FOLDER COUNT ID   appends COUNT records of employee ID
//   ResultsTool churn FOLDER COUNT ID    appends COUNT records of employee ID, removing every
//                                        second one again
//   ResultsTool remove FOLDER COUNT ID   removes COUNT records of employee ID as they come, as
//                                        the results viewer does; exit code 2 when no more came
//   ResultsTool try FOLDER [OPERATION [MILLISECONDS]]
//                                        one OPERATION (append, the default; remove; load; or
//                                        save, of the bank) that waits 300 ms at most, or as long
//                                        as given; exit code 3 when the file stays in use, with
//                                        the reason on stderr; prints "elapsed MILLISECONDS"
//   ResultsTool count FOLDER             the records of each employee, "ID COUNT" a line
// append, churn and remove end with a line "totals ..." of what they did; an append or a
// removal that gave up after its wait, the file in use, is told to its user, so it is counted
// as given up ("gave-up"), and the run goes on.
#include "DataFileError.h"
#include "FileSteps.h"
#include "LockWait.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace ExamData;

// How long a remover waits for the records it is to remove.
constexpr auto Patience = std::chrono::seconds(120);

TestRecord recordOf(int employee, int serial)
{
    return TestRecord{employee, "Ann", "Lee", "3/4/2024", serial, {0, 4}};
}

std::vector<QuestionRecord> bankOf(int questions)
{
    std::vector<QuestionRecord> bank;
    for (int number = 0; number < questions; ++number) {
        const std::string text = "q" + std::to_string(number);
        bank.push_back({text, {text + "a", text + "b", text + "c", text + "d"}, 1});
    }
    return bank;
}

// Runs one operation as the programs do: an append of employee 2, a removal of the first record,
// a load of the results, or a save of a bank of three questions.
void runOperation(const ExamData::DataFolderPath &folder, const std::string &operation)
{
    if (operation == "append")
        ResultsFile::appendTestRecord(folder, recordOf(2, 0));
    else if (operation == "remove") {
        const std::optional<TestRecordList> stored = ResultsFile::loadTestRecords(folder);
        if (stored && !stored->empty())
            ResultsFile::removeTestRecord(folder, 0, stored->at(0));
    } else if (operation == "load")
        ResultsFile::loadTestRecords(folder);
    else if (operation == "save")
        QuestionBankFile::saveQuestionBank(folder, bankOf(3));
    else
        throw std::invalid_argument("unknown operation " + operation);
}

void hold(const ExamData::DataFolderPath &folder, int seconds, const std::string &operation)
{
    // An operation that is stopped before it writes holds what it holds as long as a slow disk would.
    FileSteps::setHook([folder, seconds, stopped = false](FileSteps::Step step, const std::string &) mutable {
        if (step == FileSteps::Step::Write && !std::exchange(stopped, true)) {
            std::ofstream(folder.filePath("held")) << "held\n";
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
            while (std::chrono::steady_clock::now() < until && !std::ifstream(folder.filePath("release")))
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    });
    runOperation(folder, operation);
}

int tryOnce(const ExamData::DataFolderPath &folder, const std::string &operation, int milliseconds)
{
    setLockWait(LockWait{std::chrono::milliseconds(milliseconds), std::chrono::milliseconds(5), {}});
    const auto started = std::chrono::steady_clock::now();
    int status = EXIT_SUCCESS;
    try {
        runOperation(folder, operation);
    } catch (const FileInUseError &error) {
        std::cerr << error.what() << '\n';
        status = 3;
    }
    std::cout << "elapsed "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                       - started)
                     .count()
              << '\n';
    return status;
}

int count(const ExamData::DataFolderPath &folder)
{
    std::map<int, int> counts;
    if (const std::optional<TestRecordList> records = ResultsFile::loadTestRecords(folder))
        for (int position = 0; position < records->count(); ++position)
            ++counts[records->at(position).employeeNumber];
    for (const auto &[employee, records] : counts)
        std::cout << employee << ' ' << records << '\n';
    return EXIT_SUCCESS;
}

// Removes the file's last record of the employee (with that serial number in its total time, when
// one is given); false when the file holds none.
bool removeLast(const ExamData::DataFolderPath &folder, int employee, const std::optional<int> serial)
{
    for (;;) {
        const std::optional<TestRecordList> stored = ResultsFile::loadTestRecords(folder);
        int position = stored ? stored->count() - 1 : -1;
        while (position >= 0
               && (stored->at(position).employeeNumber != employee
                   || (serial && stored->at(position).totalTime != *serial)))
            --position;
        if (position < 0)
            return false;
        // Another removal may have changed the file since the load: then load again.
        if (ResultsFile::removeTestRecord(folder, position, stored->at(position)).outcome
            == ResultsFile::RemoveOutcome::Removed)
            return true;
    }
}

struct Totals {
    int appended = 0;
    int removed = 0;
    int gaveUp = 0;
};

void churn(const ExamData::DataFolderPath &folder, int records, int employee, bool remove, Totals &totals)
{
    for (int serial = 0; serial < records; ++serial) {
        try {
            ResultsFile::appendTestRecord(folder, recordOf(employee, serial));
            ++totals.appended;
            if (remove && serial % 2 == 1 && removeLast(folder, employee, serial))
                ++totals.removed;
        } catch (const FileInUseError &) {
            ++totals.gaveUp;
        }
    }
}

int removeAsTheyCome(const ExamData::DataFolderPath &folder, int records, int employee, Totals &totals)
{
    auto lastProgress = std::chrono::steady_clock::now();
    while (totals.removed < records) {
        try {
            if (removeLast(folder, employee, std::nullopt)) {
                ++totals.removed;
                lastProgress = std::chrono::steady_clock::now();
                continue;
            }
        } catch (const FileInUseError &) {
            ++totals.gaveUp;
        }
        if (std::chrono::steady_clock::now() - lastProgress > Patience) {
            std::cerr << "remove: no records of employee " << employee << " came\n";
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return EXIT_SUCCESS;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::cerr << "usage: ResultsTool hold|append|churn|remove|try|count FOLDER ...\n";
        return 2;
    }
    const std::string command = argv[1];
    const ExamData::DataFolderPath folder(argv[2]);
    Totals totals;
    int status = EXIT_SUCCESS;
    try {
        setLockWait(LockWait{std::chrono::seconds(60), std::chrono::milliseconds(5), {}});
        if (command == "hold" && (argc == 4 || argc == 5))
            hold(folder, std::atoi(argv[3]), argc == 5 ? argv[4] : "append");
        else if ((command == "append" || command == "churn") && argc == 5)
            churn(folder, std::atoi(argv[3]), std::atoi(argv[4]), command == "churn", totals);
        else if (command == "remove" && argc == 5)
            status = removeAsTheyCome(folder, std::atoi(argv[3]), std::atoi(argv[4]), totals);
        else if (command == "count")
            return count(folder);
        else if (command == "try" && argc <= 5)
            return tryOnce(folder, argc >= 4 ? argv[3] : "append", argc == 5 ? std::atoi(argv[4]) : 300);
        else {
            std::cerr << "unknown command " << command << '\n';
            return 2;
        }
    } catch (const DataFileError &error) {
        std::cerr << error.what() << '\n';
        status = EXIT_FAILURE;
    } catch (const std::invalid_argument &error) {
        std::cerr << error.what() << '\n';
        return 2;
    }
    if (command == "append" || command == "churn" || command == "remove")
        std::cout << "totals appended " << totals.appended << " removed " << totals.removed << " gave-up "
                  << totals.gaveUp << '\n';
    return status;
}
