// The three windows on the largest files: opening Resultor and Quizsmith beside the same window
// on no files, and one Accept of Questionnaire against the frame time of a 60 Hz screen.

#include "BenchData.h"
#include "BenchFiles.h"
#include "BenchTable.h"
#include "BenchWindows.h"

#include "EditorWindow.h"
#include "ExamWindow.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsWindow.h"
#include "SystemClock.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include <memory>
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
            OverwriteFile(Folder.File(QuestionBankFile::FileName), Files().BankBytes);
        if (full && withResults)
            OverwriteFile(Folder.File(ResultsFile::FileName), Files().FullResults);
    }

    QString Path() const { return QString::fromStdString(Folder.Path()); }

    TempFolder Folder;
};

void FailOnMessage(benchmark::State &state, const QuietMessages &messages)
{
    if (messages.Count != 0)
        state.SkipWithError(("the window said: " + messages.Last.toStdString()).c_str());
}

void ResultorOpen(benchmark::State &state, bool full)
{
    const DataFolder folder(full);
    QuietMessages messages;
    for (auto _ : state) {
        auto window = std::make_unique<ResultsWindow>(folder.Path(), messages);
        ShowUntilPainted(*window);
        state.PauseTiming();
        window.reset();
        FailOnMessage(state, messages);
        state.ResumeTiming();
    }
}

// Opening and closing, which saves the bank; with no bank the save creates one, which goes
// again before the next opening.
void QuizsmithOpenClose(benchmark::State &state, bool full)
{
    const DataFolder folder(full, false);
    const std::string bank = folder.Folder.File(QuestionBankFile::FileName);
    QuietMessages messages;
    for (auto _ : state) {
        auto window = std::make_unique<EditorWindow>(folder.Path(), messages);
        ShowUntilPainted(*window);
        window->close();
        state.PauseTiming();
        if (window->isVisible())
            state.SkipWithError("the window did not close");
        window.reset();
        FailOnMessage(state, messages);
        if (!full)
            RemoveAndFlush(folder.Folder.Path(), bank);
        state.ResumeTiming();
    }
}

// Opening alone: the window goes without closing, so nothing is saved.
void QuizsmithOpen(benchmark::State &state, bool full)
{
    const DataFolder folder(full, false);
    QuietMessages messages;
    for (auto _ : state) {
        auto window = std::make_unique<EditorWindow>(folder.Path(), messages);
        ShowUntilPainted(*window);
        state.PauseTiming();
        window.reset();
        FailOnMessage(state, messages);
        state.ResumeTiming();
    }
}

template <typename Control>
Control &Find(QWidget &window, const QString &name)
{
    auto *const control = window.findChild<Control *>(name);
    if (control == nullptr)
        throw std::runtime_error("no control " + name.toStdString());
    return *control;
}

// An exam under way on the full bank, signed in and showing question 1.
class Exam {
public:
    Exam(const QString &folder, QuietMessages &messages) : window_(folder, clock_, messages)
    {
        ShowUntilPainted(window_);
        Find<QLineEdit>(window_, QStringLiteral("EmployeeNum")).setText(QStringLiteral("123456"));
        Find<QLineEdit>(window_, QStringLiteral("First")).setText(QStringLiteral("Ann"));
        Find<QLineEdit>(window_, QStringLiteral("Last")).setText(QStringLiteral("Lee"));
        Find<QPushButton>(window_, QStringLiteral("Go")).click();
        WaitUntilPainted(window_);
    }

    bool HasNextQuestion() const { return current_ + 1 < static_cast<int>(Files().Bank.size()); }

    // Selects the right answer of the question shown, as the employee would before Accept.
    void ChooseRightAnswer()
    {
        const int correct = Files().Bank[static_cast<std::size_t>(current_)].CorrectAnswer;
        Find<QRadioButton>(window_, QStringLiteral("Answer%1").arg(correct)).setChecked(true);
        QCoreApplication::processEvents();
    }

    void Accept()
    {
        Find<QPushButton>(window_, QStringLiteral("Go")).click();
        WaitUntilPainted(window_);
        ++current_;
    }

private:
    const SystemClock clock_;
    ExamWindow window_;
    int current_ = 0;
};

void QuestionnaireAccept(benchmark::State &state)
{
    const DataFolder folder(true, false);
    QuietMessages messages;
    auto exam = std::make_unique<Exam>(folder.Path(), messages);
    for (auto _ : state) {
        state.PauseTiming();
        if (!exam->HasNextQuestion()) {
            exam.reset();
            exam = std::make_unique<Exam>(folder.Path(), messages);
        }
        exam->ChooseRightAnswer();
        FailOnMessage(state, messages);
        state.ResumeTiming();
        exam->Accept();
    }
}

// The first window of a process loads fonts and styles; that is paid here, before any timing.
void WarmUp()
{
    const DataFolder folder(false);
    QuietMessages messages;
    ResultsWindow results(folder.Path(), messages);
    ShowUntilPainted(results);
    EditorWindow editor(folder.Path(), messages);
    ShowUntilPainted(editor);
    const SystemClock clock;
    ExamWindow exam(folder.Path(), clock, messages);
    ShowUntilPainted(exam);
}

void Register(const char *name, void (*function)(benchmark::State &, bool), bool full)
{
    benchmark::RegisterBenchmark(name, function, full)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char **argv)
{
    ChooseScale(argc, argv);
    UseOffscreenByDefault();
    QApplication application(argc, argv);
    WarmUp();

    Register("ResultorOpenFull", ResultorOpen, true);
    Register("ResultorOpenEmpty", ResultorOpen, false);
    Register("QuizsmithOpenCloseFull", QuizsmithOpenClose, true);
    Register("QuizsmithOpenCloseEmpty", QuizsmithOpenClose, false);
    Register("QuizsmithOpenFull", QuizsmithOpen, true);
    Register("QuizsmithOpenEmpty", QuizsmithOpen, false);
    benchmark::RegisterBenchmark("QuestionnaireAccept", QuestionnaireAccept)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);

    const std::string questions = std::to_string(CurrentScale().Questions) + " questions";
    const std::string full = std::to_string(CurrentScale().Results) + " records, " + questions;
    return RunAndReport(argc, argv,
                        {
                            {"Resultor shown, " + full + " / no files", "ResultorOpenFull", "ResultorOpenEmpty", 4},
                            {"Quizsmith shown and closed, " + questions + " / no bank", "QuizsmithOpenCloseFull",
                             "QuizsmithOpenCloseEmpty", 1.5},
                            {"Quizsmith shown, " + questions + " / no bank", "QuizsmithOpenFull", "QuizsmithOpenEmpty",
                             3},
                            {"Questionnaire Accept to next question, " + questions, "QuestionnaireAccept", "",
                             FrameSeconds},
                        });
}
