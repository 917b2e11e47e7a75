// One worker of the cross-mount stress, run by stress.py in a data folder on one client mount:
//
//   exam_stress_driver append FOLDER FIRST COUNT BACKLOG
//       appends the sample records FIRST .. FIRST+COUNT-1 as the exam program does, waiting
//       while the file holds more than BACKLOG records so that the removers keep up
//   exam_stress_driver remove FOLDER SEED COUNT
//       loads the records and removes a random one of them, as the results viewer does, until
//       COUNT removals succeeded; prints "removing NUMBER" before each attempt and "removed
//       NUMBER" for each that succeeded
//   exam_stress_driver read FOLDER
//       loads the file again and again until SIGTERM; every load must be whole: each record
//       byte-intact and none twice
//   exam_stress_driver list FOLDER
//       loads the file once and prints "record NUMBER" for each record, in file order
//   exam_stress_driver save FOLDER COUNT
//       saves the sample banks of 1 .. COUNT questions in turn, as the question editor does;
//       prints "saved QUESTIONS" for each
//   exam_stress_driver bank FOLDER
//       loads the question bank once and prints "bank QUESTIONS" when it is one of those banks
//
// On SIGTERM, append, remove and save stop after the operation under way, as read does.
// Each ends with one line "totals ..." of what it did, and with a status other than 0 and the
// reason on stderr when something went wrong. An append, a removal or a load that gave up after
// its wait, the file in use by another program, told its user so: it is no failure of the run but
// is counted ("gave-up" in the totals; an append's also as "gave-up NUMBER"), and the run goes on.
#include "Robustness.h"

#include "DataFileError.h"
#include "LockWait.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>

using namespace ExamData;

namespace {

// A worker gives up when it has waited this long for the others. On the emulated PCs of the SMB
// share a remover can lose the race for the lock to the others for many seconds in a row.
constexpr auto Patience = std::chrono::seconds(60);
constexpr auto LockPatience = std::chrono::seconds(30);

volatile std::sig_atomic_t StopRequested = 0;

void requestStop(int)
{
    StopRequested = 1;
}

int storedCount(const ExamData::DataFolderPath &folder)
{
    const std::optional<QByteArray> bytes = Robustness::readBytes(folder, ResultsFile::FileName);
    if (!bytes || bytes->size() < 2)
        return 0;
    return static_cast<std::uint8_t>(bytes->at(0)) | static_cast<std::uint8_t>(bytes->at(1)) << 8;
}

int append(const ExamData::DataFolderPath &folder, int first, int count, int backlog)
{
    auto lastProgress = std::chrono::steady_clock::now();
    int gaveUp = 0;
    int number = first;
    for (; number < first + count && StopRequested == 0; ++number) {
        while (storedCount(folder) > backlog) {
            if (std::chrono::steady_clock::now() - lastProgress > Patience) {
                std::fprintf(stderr, "append: the removers did not keep up\n");
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        try {
            ResultsFile::appendTestRecord(folder, Robustness::sampleRecord(number));
        } catch (const FileInUseError &) {
            std::printf("gave-up %d\n", number);
            ++gaveUp;
        }
        lastProgress = std::chrono::steady_clock::now();
    }
    std::printf("totals appended %d gave-up %d\n", number - first - gaveUp, gaveUp);
    return 0;
}

int remove(const ExamData::DataFolderPath &folder, unsigned seed, int count)
{
    std::mt19937 random(seed);
    int moved = 0;
    int loads = 0;
    auto lastProgress = std::chrono::steady_clock::now();
    int gaveUp = 0;
    int removed = 0;
    while (removed < count && StopRequested == 0) {
        std::optional<TestRecordList> records;
        try {
            records = ResultsFile::loadTestRecords(folder);
        } catch (const FileInUseError &) {
            ++gaveUp;
            continue;
        }
        ++loads;
        if (!records || records->empty()) {
            if (std::chrono::steady_clock::now() - lastProgress > Patience) {
                std::fprintf(stderr, "remove: no records to remove came\n");
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        const auto position = static_cast<int>(random() % static_cast<unsigned>(records->count()));
        const TestRecord record = records->at(position);
        std::printf("removing %d\n", record.employeeNumber);
        std::optional<ResultsFile::RemoveResult> result;
        try {
            result = ResultsFile::removeTestRecord(folder, position, record);
        } catch (const FileInUseError &) {
            ++gaveUp;
            continue;
        }
        if (result->outcome == ResultsFile::RemoveOutcome::Removed) {
            std::printf("removed %d\n", record.employeeNumber);
            ++removed;
            lastProgress = std::chrono::steady_clock::now();
        } else {
            ++moved;
        }
    }
    std::printf("totals removed %d moved %d loads %d gave-up %d\n", removed, moved, loads, gaveUp);
    return 0;
}

// A load that is not what some moment of the file held: a record twice, or one whose bytes
// are not those appended for its number.
bool isWhole(const TestRecordList &records)
{
    std::set<std::int32_t> seen;
    for (const TestRecord &record : records.records()) {
        if (!seen.insert(record.employeeNumber).second
            || record != Robustness::sampleRecord(record.employeeNumber)) {
            std::fprintf(stderr, "read: record %d is damaged or there twice\n", record.employeeNumber);
            return false;
        }
    }
    return true;
}

int read(const ExamData::DataFolderPath &folder)
{
    int loads = 0;
    int gaveUp = 0;
    while (StopRequested == 0) {
        try {
            const auto records = ResultsFile::loadTestRecords(folder);
            ++loads;
            if (records && !isWhole(*records))
                return 1;
        } catch (const FileInUseError &) {
            ++gaveUp;
        }
    }
    std::printf("totals loads %d gave-up %d\n", loads, gaveUp);
    return 0;
}

int list(const ExamData::DataFolderPath &folder)
{
    const auto records = ResultsFile::loadTestRecords(folder);
    if (records && !isWhole(*records))
        return 1;
    const int count = records ? records->count() : 0;
    for (int position = 0; position < count; ++position)
        std::printf("record %d\n", records->employeeNumber(position));
    std::printf("totals records %d\n", count);
    return 0;
}

// The bank of `count` questions that `save` writes.
QuestionBank sampleBankOf(int count)
{
    return QuestionBank(Robustness::sampleBank(count, 1));
}

int save(const ExamData::DataFolderPath &folder, int count)
{
    int questions = 1;
    for (; questions <= count && StopRequested == 0; ++questions) {
        QuestionBankFile::saveQuestionBank(folder, sampleBankOf(questions));
        std::printf("saved %d\n", questions);
    }
    std::printf("totals saved %d\n", questions - 1);
    return 0;
}

int bank(const ExamData::DataFolderPath &folder)
{
    const QuestionBank loaded = QuestionBankFile::loadQuestionBank(folder);
    if (loaded != sampleBankOf(loaded.count())) {
        std::fprintf(stderr, "bank: the bank of %d questions is not one that was saved\n", loaded.count());
        return 1;
    }
    std::printf("bank %d\n", loaded.count());
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: exam_stress_driver append FOLDER FIRST COUNT BACKLOG\n"
                         "       exam_stress_driver remove FOLDER SEED COUNT\n"
                         "       exam_stress_driver read FOLDER\n"
                         "       exam_stress_driver list FOLDER\n"
                         "       exam_stress_driver save FOLDER COUNT\n"
                         "       exam_stress_driver bank FOLDER\n");
    return 64;
}

int run(int argc, char *argv[])
{
    if (argc < 3)
        return usage();
    const std::string mode = argv[1];
    const ExamData::DataFolderPath folder(argv[2]);
    if (mode == "append" && argc == 6)
        return append(folder, std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (mode == "remove" && argc == 5)
        return remove(folder, static_cast<unsigned>(std::atoi(argv[3])), std::atoi(argv[4]));
    if (mode == "read" && argc == 3)
        return read(folder);
    if (mode == "list" && argc == 3)
        return list(folder);
    if (mode == "save" && argc == 4)
        return save(folder, std::atoi(argv[3]));
    if (mode == "bank" && argc == 3)
        return bank(folder);
    return usage();
}

} // namespace

int main(int argc, char *argv[])
{
    // Each report line reaches the script at once, even if the worker dies afterwards.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The emulated PCs of the SMB share run many times slower than this machine, and four
    // workers take turns at the lock there: a turn may take longer than a program waits.
    setLockWait(LockWait{LockPatience, std::chrono::milliseconds(10), {}});
    std::signal(SIGTERM, requestStop);
    try {
        return run(argc, argv);
    } catch (const DataFileError &error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
}
