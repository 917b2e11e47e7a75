// Peak memory of each program with the full data files, less its peak with none, beside the
// size of the files it reads whole. Every case runs in a child process of its own (this program
// started again with --child), which does what the program does with its window and then
// reports the peak of the anonymous memory it held: what the process itself allocated, without
// the pages of the libraries' code and of mapped files, which the page cache holds and which a
// filled window brings in by running more of Qt's code, not by holding more.

#include "BenchData.h"
#include "BenchFiles.h"
#include "BenchTable.h"
#include "BenchWindows.h"

#include "EditorWindow.h"
#include "ExamOnFolder.h"
#include "ExamWindow.h"
#include "QuestionBankFile.h"
#include "QuestionBankFormat.h"
#include "ResultsFile.h"
#include "ResultsWindow.h"
#include "SystemClock.h"
#include "WindowDrivers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using namespace Bench;
namespace QuestionBankFile = ExamData::QuestionBankFile;
namespace ResultsFile = ExamData::ResultsFile;

// The programs' windows, driven as a user would: Resultor shown; Quizsmith shown and closed,
// which saves the bank; Questionnaire signed in and taken to the summary, which records the
// result (each question answered with the preselected first answer, and continued after a
// wrong one).
void runResultor(const ExamData::DataFolderPath &folder, Messages &messages)
{
    ResultsWindow window(folder, messages);
    showUntilPainted(window);
}

void runQuizsmith(const ExamData::DataFolderPath &folder, Messages &messages)
{
    EditorWindow window(folder, messages);
    showUntilPainted(window);
    window.close();
}

void runQuestionnaire(const ExamData::DataFolderPath &folder, Messages &messages)
{
    const SystemClock clock;
    ExamWindow window(examOnFolder(folder, clock), clock, messages);
    showUntilPainted(window);
    const ExamDriver exam(window);
    exam.signIn();
    const auto examRuns = [&window] {
        return window.currentScreen() == ExamWindow::Screen::Question
               || window.currentScreen() == ExamWindow::Screen::CorrectAnswerShown;
    };
    while (examRuns())
        exam.go()->click();
    waitUntilPainted(window);
}

// The anonymous memory this process has resident now, in bytes: its resident pages less those
// shared with files (code, mapped files) and shared memory.
double anonymousBytes()
{
    std::ifstream statm("/proc/self/statm");
    long long size = 0;
    long long resident = 0;
    long long shared = 0;
    if (!(statm >> size >> resident >> shared))
        throw std::runtime_error("no /proc/self/statm");
    static const long pageSize = ::sysconf(_SC_PAGESIZE);
    return static_cast<double>(resident - shared) * static_cast<double>(pageSize);
}

// The kernel keeps the peak of the whole resident size only, so the anonymous memory is looked at
// every tenth of a millisecond while the program runs; what lasts a shorter time is not what a
// program's memory is made of.
class AnonymousPeak {
public:
    AnonymousPeak()
        : m_sampler([this] {
            while (!m_done.load()) {
                sample();
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        })
    {
    }
    ~AnonymousPeak() { stop(); }
    AnonymousPeak(const AnonymousPeak &) = delete;
    AnonymousPeak &operator=(const AnonymousPeak &) = delete;

    // The peak until now.
    double stop()
    {
        if (m_sampler.joinable()) {
            m_done = true;
            m_sampler.join();
            sample();
        }
        return m_peak;
    }

private:
    // Only the sampler calls this until it is joined.
    void sample() { m_peak = std::max(m_peak, anonymousBytes()); }

    std::atomic<bool> m_done{false};
    double m_peak = 0;
    std::thread m_sampler;
};

// --child PROGRAM FOLDER PEAK-FILE
int runChild(int argc, char **argv)
{
    AnonymousPeak peak;
    useOffscreenByDefault();
    const std::string peakFile = argv[4];
    QApplication application(argc, argv);
    const QString program = QString::fromLocal8Bit(argv[2]);
    const ExamData::DataFolderPath folder(argv[3]);
    QuietMessages messages;
    if (program == QLatin1String("Resultor"))
        runResultor(folder, messages);
    else if (program == QLatin1String("Quizsmith"))
        runQuizsmith(folder, messages);
    else
        runQuestionnaire(folder, messages);
    std::ofstream(peakFile) << std::fixed << peak.stop() << '\n';
    return 0;
}

// Peak anonymous bytes of the child running `program` on `folder`.
double peakBytes(const char *self, const std::string &program, const std::string &folder)
{
    const TempFolder scratch;
    std::string child = "--child";
    std::string programArgument = program;
    std::string folderArgument = folder;
    std::string peakFile = scratch.file("peak");
    char *arguments[] = {const_cast<char *>(self), child.data(),    programArgument.data(),
                         folderArgument.data(),    peakFile.data(), nullptr};
    pid_t pid = 0;
    if (const int error = ::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, arguments, environ);
        error != 0)
        throw std::runtime_error(std::string("cannot start the child: ") + std::strerror(error));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::runtime_error(std::string("cannot wait for the child: ") + std::strerror(errno));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the child for " + program + " failed");
    double peak = 0;
    if (!(std::ifstream(peakFile) >> peak))
        throw std::runtime_error("the child for " + program + " reported no peak");
    return peak;
}

struct Case {
    std::string program;
    bool bank;         // questions.dat present
    bool results;      // teststaken.dat present
    bool shortResults; // one record short of full, so that the exam's result fits
    bool readsResults; // the program reads teststaken.dat whole
    bool readsBank;    // the program reads questions.dat whole
    double target;     // the most its memory may be, as a multiple of the files it reads whole
    // questions.dat grown by a hole to the largest size the format allows: the bytes after the
    // last question must cost nothing, so the records alone count as read.
    bool sparseBank = false;
};

// The data folder of one run, written anew for each run (an exam run adds its result).
struct Folder {
    Folder(const Case &measured, bool full)
        : measured(measured)
        , full(full)
    {
    }

    // The bytes of the data files that the program reads whole.
    double prepare() const
    {
        double filesRead = 0;
        if (full && measured.bank) {
            overwriteFile(data.file(QuestionBankFile::FileName), files().bankBytes);
            if (measured.sparseBank)
                std::filesystem::resize_file(data.file(QuestionBankFile::FileName),
                                             ExamData::Detail::MaxQuestionBankFileSize);
            if (measured.readsBank)
                filesRead += static_cast<double>(files().bankBytes.size());
        }
        if (full && measured.results) {
            overwriteFile(data.file(ResultsFile::FileName), results());
            if (measured.readsResults)
                filesRead += static_cast<double>(results().size());
        }
        return filesRead;
    }

    const std::string &results() const
    {
        return measured.shortResults ? files().shortResults : files().fullResults;
    }

    // An exam on the full files has to have recorded its result.
    void check() const
    {
        if (!full || measured.program != "Questionnaire")
            return;
        const auto records = ResultsFile::loadTestRecords(data.dataFolder());
        if (!records || static_cast<std::size_t>(records->count()) != files().records.size())
            throw std::runtime_error("the exam did not record its result");
    }

    const Case &measured;
    const bool full;
    const TempFolder data;
};

// The smallest peak of a few runs: the peak of one run varies a little with what the system
// does meanwhile.
double smallestPeak(const char *self, const Folder &folder)
{
    constexpr int runs = 3;
    double smallest = 0;
    for (int run = 0; run < runs; ++run) {
        folder.prepare();
        const double peak = peakBytes(self, folder.measured.program, folder.data.path());
        folder.check();
        smallest = run == 0 ? peak : std::min(smallest, peak);
    }
    return smallest;
}

Row measure(const char *self, const Case &measured)
{
    const Folder none(measured, false);
    const Folder full(measured, true);
    const double withNone = smallestPeak(self, none);
    const double withFull = smallestPeak(self, full);
    const std::string files = measured.sparseBank ? ", full files with a 5 GB bank" : ", full files";
    return ratioRow("peak anonymous memory " + measured.program + files + " - none / files read",
                    withFull - withNone, full.prepare(), measured.target, Unit::Bytes);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    chooseScale(argc, argv);

    const std::vector<Case> cases = {
        // Resultor keeps the records as the file holds them, with little beside them.
        {"Resultor", true, true, false, true, false, 1.15},
        {"Quizsmith", true, false, false, false, true, 1.5},
        {"Questionnaire", true, true, true, true, true, 1.5},
        {"Quizsmith", true, false, false, false, true, 1.5, true},
        {"Questionnaire", true, true, true, true, true, 1.5, true},
    };
    std::vector<Row> rows;
    for (const Case &measured : cases) {
        try {
            rows.push_back(measure(argv[0], measured));
        } catch (const std::exception &error) {
            rows.push_back(missingRow("peak anonymous memory " + measured.program, error.what()));
        }
    }
    reportTable(rows);
    return 0;
}
