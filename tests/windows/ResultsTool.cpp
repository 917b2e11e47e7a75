// Works on a folder's results file as the programs do, from the command line, so that a test can
// run Linux and Windows copies of it side by side on one folder (what a Windows program prints
// to a pipe under Wine may be lost, so the answers are files and exit codes):
//   ResultsTool hold FOLDER SECONDS      takes the file's lock, makes FOLDER/held, keeps it that long
//   ResultsTool append FOLDER COUNT ID   appends COUNT records of employee ID
//   ResultsTool churn FOLDER COUNT ID    appends COUNT records of employee ID, removing every
//                                        second one again
//   ResultsTool try FOLDER               one append that waits 300 ms at most; exit code 3 when the
//                                        file stays in use
//   ResultsTool count FOLDER             the records of each employee, "ID COUNT" a line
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

void churn(const std::string &folder, int records, int employee, bool remove)
{
    for (int serial = 0; serial < records; ++serial) {
        ResultsFile::appendTestRecord(folder, recordOf(employee, serial));
        if (!remove || serial % 2 == 0)
            continue;
        const std::optional<TestRecordList> stored = ResultsFile::loadTestRecords(folder);
        for (int position = stored->count() - 1; position >= 0; --position) {
            if (stored->at(position) == recordOf(employee, serial)) {
                ResultsFile::removeTestRecord(folder, position, recordOf(employee, serial));
                break;
            }
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::cerr << "usage: ResultsTool hold|append|churn|try|count FOLDER ...\n";
        return 2;
    }
    const std::string command = argv[1];
    const std::string folder = argv[2];
    try {
        setLockWait(LockWait{std::chrono::seconds(60), std::chrono::milliseconds(5), {}});
        if (command == "hold" && argc == 4)
            hold(folder, std::atoi(argv[3]));
        else if ((command == "append" || command == "churn") && argc == 5)
            churn(folder, std::atoi(argv[3]), std::atoi(argv[4]), command == "churn");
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
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
