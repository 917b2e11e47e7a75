#pragma once

#include "QuestionBank.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ExamClock;
class Messages;
class QCloseEvent;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace ExamData {
class DataFileError;
struct TestRecord;
}

// The exam program's one window: in turn the sign-in screen, the question screen (with, after a
// wrong answer, the correct one shown) and the summary.
class ExamWindow : public QWidget {
    Q_OBJECT

public:
    enum class Screen { SignIn, Question, CorrectAnswerShown, Summary };

    ExamWindow(const QString &dataFolder, const ExamClock &clock, Messages &messages,
               QWidget *parent = nullptr);

    Screen CurrentScreen() const { return Shown; }

signals:
    // The window has closed for good: after Stop, after Exit, or when the window manager closed
    // it on the sign-in screen or the summary.
    void Ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void PlaceControls();
    void ArrangeTabOrder();
    void ConnectSignals();

    void GoOn();
    void ShowScreen(Screen screen);
    void UpdateProgressLine();
    void ShowProgress(int questionNumber, int correctCount, std::int32_t elapsed);
    void ShowQuestionOrSummary();
    void ShowAnswer(int index, const QString &text);

    void SignIn();
    bool SignInInputIsValid();
    bool ResultCanBeRecorded();
    bool NamesAreStorable();
    void Refuse(const QString &message, QLineEdit *box);
    bool LoadQuestions();
    void LayOutQuestionScreen();
    void Accept();
    void ContinueExam();
    void StopTiming();
    void ResumeTiming();
    void ShowSummary();
    void RecordResult();
    void BankNotRead(const ExamData::DataFileError &error);
    bool OfferAnotherTry(const ExamData::DataFileError &error);
    ExamData::TestRecord Result() const;
    bool MayClose() const;
    bool PressComesTooSoon() const;

    const std::string DataFolder;
    const ExamClock &Clock;
    Messages &UserMessages;

    // The labels' roles change with the screen: the headline welcomes, then asks each question,
    // then heads the summary; the two lines below it explain the sign-in and later give the
    // score and the verdict; the progress line is the last name's caption at sign-in.
    QLabel *const Headline;
    QLabel *const ScoreLine;
    QLabel *const VerdictLine;
    QLabel *const EmployeeNumCaption;
    QLabel *const FirstCaption;
    QLabel *const ProgressLine;
    QLineEdit *const EmployeeNum;
    QLineEdit *const First;
    QLineEdit *const Last;
    QPushButton *const Go;
    QPushButton *const StopEnd;
    const std::array<QRadioButton *, 4> AnswerButtons;
    QTimer *const ProgressTimer;

    Screen Shown = Screen::SignIn;
    ExamData::QuestionBank Questions;
    std::int16_t CurrentQuestion = 0;
    std::vector<std::int16_t> WrongPositions;
    // While the clock runs, the tick count at which the exam would have started had it never
    // stopped; while it stands (the correct answer shown, the summary), the time taken so far.
    std::int32_t TimingStart = 0;
    std::int32_t TimeTaken = 0;
    // When the screen or its question last changed, on the clock of the user's presses; a press
    // within a double-click interval of it was aimed at what was there before.
    std::optional<std::int64_t> ScreenChangedAt;
};
