// The three windows on the largest files: opening Resultor and Quizsmith beside their floor (what
// the data library does for the window's files, and the same window on a folder without them),
// and one Accept of Questionnaire against the frame time of a 60 Hz screen.

#include "BenchData.h"
#include "BenchFiles.h"
#include "BenchTable.h"
#include "BenchWindows.h"

#include "EditorWindow.h"
#include "ExamOnFolder.h"
#include "ExamWindow.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsWindow.h"
#include "SystemClock.h"
#include "WindowDrivers.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace {

using namespace Bench;
namespace QuestionBankFile = ExamData::QuestionBankFile;
namespace ResultsFile = ExamData::ResultsFile;

constexpr double FrameSeconds = 0.016;

// A data folder with the full files, or with none.
struct DataFolder {
    explicit DataFolder(bool full, bool withResults = true)
    {
        if (full)
            overwriteFile(folder.file(QuestionBankFile::FileName), files().bankBytes);
        if (full && withResults)
            overwriteFile(folder.file(ResultsFile::FileName), files().fullResults);
    }

    ExamData::DataFolderPath dataFolder() const { return folder.dataFolder(); }

    TempFolder folder;
};

void failOnMessage(benchmark::State &state, const QuietMessages &messages)
{
    if (messages.count != 0)
        state.SkipWithError(("the window said: " + messages.last.toStdString()).c_str());
}

void resultorOpen(benchmark::State &state)
{
    const DataFolder folder(true);
    QuietMessages messages;
    for (auto _ : state) {
        auto window = std::make_unique<ResultsWindow>(folder.dataFolder(), messages);
        showUntilPainted(*window);
        state.PauseTiming();
        window.reset();
        failOnMessage(state, messages);
        state.ResumeTiming();
    }
}

// The floor of Resultor on the full files: what the data library does for the window (the records
// loaded, the bank's question count read), and the window shown on a folder without files.
void resultorLoadAndOpenEmpty(benchmark::State &state)
{
    const DataFolder full(true);
    const DataFolder empty(false);
    QuietMessages messages;
    for (auto _ : state) {
        std::optional<ExamData::TestRecordList> records =
            ResultsFile::loadTestRecords(full.folder.dataFolder());
        benchmark::DoNotOptimize(QuestionBankFile::readQuestionCount(full.folder.dataFolder()));
        auto window = std::make_unique<ResultsWindow>(empty.dataFolder(), messages);
        showUntilPainted(*window);
        state.PauseTiming();
        window.reset();
        records.reset();
        failOnMessage(state, messages);
        state.ResumeTiming();
    }
}

// Opening and closing, which saves the bank.
void quizsmithOpenClose(benchmark::State &state)
{
    const DataFolder folder(true, false);
    QuietMessages messages;
    for (auto _ : state) {
        auto window = std::make_unique<EditorWindow>(folder.dataFolder(), messages);
        showUntilPainted(*window);
        window->close();
        state.PauseTiming();
        if (window->isVisible())
            state.SkipWithError("the window did not close");
        window.reset();
        failOnMessage(state, messages);
        state.ResumeTiming();
    }
}

// The floor of Quizsmith opened and closed on the full bank: the data library's load and save of
// the bank, and the window opened on a folder without one. That window is not closed: closing it
// would save a bank of its own, where the full window's save is the library's save counted here.
void quizsmithLoadSaveAndOpenEmpty(benchmark::State &state)
{
    const DataFolder full(true, false);
    const DataFolder empty(false);
    QuietMessages messages;
    for (auto _ : state) {
        const ExamData::QuestionBank bank = QuestionBankFile::loadQuestionBank(full.folder.dataFolder());
        QuestionBankFile::saveQuestionBank(full.folder.dataFolder(), bank);
        auto window = std::make_unique<EditorWindow>(empty.dataFolder(), messages);
        showUntilPainted(*window);
        state.PauseTiming();
        window.reset();
        failOnMessage(state, messages);
        state.ResumeTiming();
    }
}

// Opening alone: the window goes without closing, so nothing is saved.
void quizsmithOpen(benchmark::State &state)
{
    const DataFolder folder(true, false);
    QuietMessages messages;
    for (auto _ : state) {
        auto window = std::make_unique<EditorWindow>(folder.dataFolder(), messages);
        showUntilPainted(*window);
        state.PauseTiming();
        window.reset();
        failOnMessage(state, messages);
        state.ResumeTiming();
    }
}

// The floor of Quizsmith opened on the full bank: the data library's load of the bank, and the
// window opened on a folder without one.
void quizsmithLoadAndOpenEmpty(benchmark::State &state)
{
    const DataFolder full(true, false);
    const DataFolder empty(false);
    QuietMessages messages;
    for (auto _ : state) {
        ExamData::QuestionBank bank = QuestionBankFile::loadQuestionBank(full.folder.dataFolder());
        auto window = std::make_unique<EditorWindow>(empty.dataFolder(), messages);
        showUntilPainted(*window);
        state.PauseTiming();
        window.reset();
        bank = {};
        failOnMessage(state, messages);
        state.ResumeTiming();
    }
}

// An exam under way on the full bank, signed in and showing question 1.
class Exam {
public:
    Exam(const ExamData::DataFolderPath &folder, QuietMessages &messages)
        : m_window(examOnFolder(folder, m_clock), m_clock, messages)
    {
        showUntilPainted(m_window);
        ExamDriver(m_window).signIn();
        waitUntilPainted(m_window);
    }

    bool hasNextQuestion() const { return m_current + 1 < static_cast<int>(files().bank.size()); }

    // Selects the right answer of the question shown, as the employee would before Accept.
    void chooseRightAnswer()
    {
        const int correct = files().bank[static_cast<std::size_t>(m_current)].correctAnswer;
        ExamDriver(m_window).answer(correct)->setChecked(true);
        QCoreApplication::processEvents();
    }

    void accept()
    {
        ExamDriver(m_window).go()->click();
        waitUntilPainted(m_window);
        ++m_current;
    }

private:
    const SystemClock m_clock;
    ExamWindow m_window;
    int m_current = 0;
};

void questionnaireAccept(benchmark::State &state)
{
    const DataFolder folder(true, false);
    QuietMessages messages;
    auto exam = std::make_unique<Exam>(folder.dataFolder(), messages);
    for (auto _ : state) {
        state.PauseTiming();
        if (!exam->hasNextQuestion()) {
            exam.reset();
            exam = std::make_unique<Exam>(folder.dataFolder(), messages);
        }
        exam->chooseRightAnswer();
        failOnMessage(state, messages);
        state.ResumeTiming();
        exam->accept();
    }
}

// The first window of a process loads fonts and styles; that is paid here, before any timing.
void warmUp()
{
    const DataFolder folder(false);
    QuietMessages messages;
    ResultsWindow results(folder.dataFolder(), messages);
    showUntilPainted(results);
    EditorWindow editor(folder.dataFolder(), messages);
    showUntilPainted(editor);
    const SystemClock clock;
    ExamWindow exam(examOnFolder(folder.dataFolder(), clock), clock, messages);
    showUntilPainted(exam);
}

void registerCase(const char *name, void (*function)(benchmark::State &))
{
    benchmark::RegisterBenchmark(name, function)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    chooseScale(argc, argv);
    useOffscreenByDefault();
    QApplication application(argc, argv);
    warmUp();

    registerCase("ResultorOpen", resultorOpen);
    registerCase("ResultorLoadAndOpenEmpty", resultorLoadAndOpenEmpty);
    registerCase("QuizsmithOpenClose", quizsmithOpenClose);
    registerCase("QuizsmithLoadSaveAndOpenEmpty", quizsmithLoadSaveAndOpenEmpty);
    registerCase("QuizsmithOpen", quizsmithOpen);
    registerCase("QuizsmithLoadAndOpenEmpty", quizsmithLoadAndOpenEmpty);
    registerCase("QuestionnaireAccept", questionnaireAccept);

    const std::string questions = std::to_string(currentScale().questions) + " questions";
    const std::string full = std::to_string(currentScale().results) + " records, " + questions;
    return runAndReport(
        argc, argv,
        {
            {"Resultor shown, " + full + " / load + window without files", "ResultorOpen",
             "ResultorLoadAndOpenEmpty", 4},
            {"Quizsmith shown and closed, " + questions + " / load, save + window without bank",
             "QuizsmithOpenClose", "QuizsmithLoadSaveAndOpenEmpty", 1.5},
            {"Quizsmith shown, " + questions + " / load + window without bank", "QuizsmithOpen",
             "QuizsmithLoadAndOpenEmpty", 3},
            {"Questionnaire Accept to next question, " + questions, "QuestionnaireAccept", "", FrameSeconds},
        });
}
