#pragma once

#include "QuestionRecord.h"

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

// The exam program's one window: in turn the sign-in screen, the question screen and the
// summary. The caption of Go is the exam's state ("Go", "Accept", "Continue", "Exit").
class ExamWindow : public QWidget {
    Q_OBJECT

public:
    ExamWindow(const QString &dataFolder, const ExamClock &clock, Messages &messages,
               QWidget *parent = nullptr);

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
    void SetTabOrder();
    void ConnectHandlers();

    void GoClick();
    void StopEndClick();
    void DisplayTimeTimer();
    void DisplayQuestion();
    void ShowAnswer(int index, const QString &text);

    void SignIn();
    bool SignInInputIsValid();
    bool ResultCanBeRecorded();
    bool NamesAreStorable();
    void Refuse(const QString &message, QLineEdit *box);
    bool LoadQuestions();
    void ShowQuestionScreen();
    void Accept();
    void Continue();
    void ShowSummary();
    void RecordResult();
    void BankNotRead(const ExamData::DataFileError &error);
    bool OfferAnotherTry(const ExamData::DataFileError &error);
    ExamData::TestRecord Result() const;
    bool MayClose() const;
    void NoteScreenChange();
    bool PressComesTooSoon() const;

    const std::string DataFolder;
    const ExamClock &Clock;
    Messages &UserMessages;

    const std::array<QLabel *, 6> Label;
    QLineEdit *const EmployeeNum;
    QLineEdit *const First;
    QLineEdit *const Last;
    QPushButton *const Go;
    QPushButton *const StopEnd;
    const std::array<QRadioButton *, 4> Answer;
    QTimer *const DisplayTime;

    std::vector<ExamData::QuestionRecord> Questions;
    std::int16_t QuestionCount = 0;
    std::int16_t CurrentQuestion = 0;
    std::int16_t WrongAnswerCount = 0;
    std::vector<std::int16_t> WrongPositions;
    std::int32_t TickMark = 0;
    // When the screen or its question last changed, on the clock of the user's presses; a press
    // within a double-click interval of it was aimed at what was there before.
    std::optional<std::int64_t> ScreenChangedAt;
};
