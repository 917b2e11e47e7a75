// Works on a folder's results file as the programs do, from the command line, so that a test can
// run Linux and Windows copies of it side by side on one folder (what a Windows program prints
// to a pipe under Wine may be lost, so the answers are files and exit codes):
//   ResultsTool hold FOLDER SECONDS      takes the file's lock, makes FOLDER/held, keeps it that long
//   ResultsTool append FOLDER COUNT ID   appends COUNT records of employee ID
//   ResultsTool churn FOLDER COUNT ID    appends COUNT records of employee ID, removing every
//                                        second one again
//   ResultsTool remove FOLDER COUNT ID   removes COUNT records of employee ID as they come, as
//                                        the results viewer does; exit code 2 when no more came
//   ResultsTool try FOLDER               one append that waits 300 ms at most; exit code 3 when the
//                                        file stays in use
//   ResultsTool count FOLDER             the records of each employee, "ID COUNT" a line
// append, churn and remove end with a line "totals ..." of what they did; an append or a
// removal that gave up after its wait, the file in use, is told to its user, so it is counted
// as given up ("gave-up"), and the run goes on.
#include "DataFileError.h"
#include "FileSteps.h"
#include "LockWait.h"
#include "ResultsFile.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>

namespace {

using namespace ExamData;

// How long a remover waits for the records it is to remove.
constexpr auto Patience = std::chrono::seconds(120);

TestRecord recordOf(int employee, int serial)
{
    return TestRecord{employee, "Ann", "Lee", "3/4/2024", serial, {0, 4}};
}

void hold(const std::string &folder, int seconds)
{
    // An append that is stopped before it writes holds the lock as long as a slow disk would.
    FileSteps::setHook([folder, seconds](FileSteps::Step step, const std::string &) {
        if (step == FileSteps::Step::Write) {
            std::ofstream(folder + "/held") << "held\n";
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
        }
        return 0;
    });
    ResultsFile::appendTestRecord(folder, recordOf(1, 0));
}

int count(const std::string &folder)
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
bool removeLast(const std::string &folder, int employee, const std::optional<int> serial)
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

void churn(const std::string &folder, int records, int employee, bool remove, Totals &totals)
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

int removeAsTheyCome(const std::string &folder, int records, int employee, Totals &totals)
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
    const std::string folder = argv[2];
    Totals totals;
    int status = EXIT_SUCCESS;
    try {
        setLockWait(LockWait{std::chrono::seconds(60), std::chrono::milliseconds(5), {}});
        if (command == "hold" && argc == 4)
            hold(folder, std::atoi(argv[3]));
        else if ((command == "append" || command == "churn") && argc == 5)
            churn(folder, std::atoi(argv[3]), std::atoi(argv[4]), command == "churn", totals);
        else if (command == "remove" && argc == 5)
            status = removeAsTheyCome(folder, std::atoi(argv[3]), std::atoi(argv[4]), totals);
        else if (command == "count")
            return count(folder);
        else if (command == "try") {
            setLockWait(LockWait{std::chrono::milliseconds(300), std::chrono::milliseconds(5), {}});
            try {
                ResultsFile::appendTestRecord(folder, recordOf(2, 0));
            } catch (const FileInUseError &) {
                return 3;
            }
        } else {
            std::cerr << "unknown command " << command << '\n';
            return 2;
        }
    } catch (const DataFileError &error) {
        std::cerr << error.what() << '\n';
        status = EXIT_FAILURE;
    }
    if (command == "append" || command == "churn" || command == "remove")
        std::cout << "totals appended " << totals.appended << " removed " << totals.removed << " gave-up "
                  << totals.gaveUp << '\n';
    return status;
}
