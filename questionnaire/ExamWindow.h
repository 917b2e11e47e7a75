#pragma once

#include "FileStamp.h"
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
} // namespace ExamData

// The exam program's one window: in turn the sign-in screen, the question screen (with, after a
// wrong answer, the correct one shown) and the summary.
class ExamWindow : public QWidget {
    Q_OBJECT

public:
    enum class Screen { SignIn, Question, CorrectAnswerShown, Summary };

    ExamWindow(const QString &dataFolder, const ExamClock &clock, Messages &messages,
               QWidget *parent = nullptr);

    Screen currentScreen() const { return m_shown; }

signals:
    // The window has closed for good: after Stop, after Exit, or when the window manager closed
    // it on the sign-in screen or the summary.
    void ended();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeControls();
    void arrangeTabOrder();
    void connectSignals();

    void goOn();
    void showScreen(Screen screen);
    void updateProgressLine();
    void showQuestionProgress(std::int32_t elapsed);
    void showProgress(int questionNumber, int correctCount, std::int32_t elapsed);
    void showQuestionOrSummary();
    void showAnswer(int index, const QString &text);

    void signIn();
    bool signInInputIsValid();
    bool resultCanBeRecorded();
    bool namesAreStorable();
    void refuse(const QString &message, QLineEdit *box);
    bool loadQuestions();
    void layOutQuestionScreen();
    void accept();
    void continueExam();
    void stopTiming();
    void resumeTiming();
    void showSummary();
    void recordResult();
    void bankNotRead(const ExamData::DataFileError &error);
    bool offerAnotherTry(const ExamData::DataFileError &error);
    ExamData::TestRecord result() const;
    bool mayClose() const;
    bool pressComesTooSoon() const;

    const std::string m_dataFolder;
    const ExamClock &m_clock;
    Messages &m_userMessages;

    // The labels' roles change with the screen: the headline welcomes, then asks each question,
    // then heads the summary; the two lines below it explain the sign-in and later give the
    // score and the verdict; the progress line is the last name's caption at sign-in.
    QLabel *const m_headline;
    QLabel *const m_scoreLine;
    QLabel *const m_verdictLine;
    QLabel *const m_employeeNumCaption;
    QLabel *const m_firstCaption;
    QLabel *const m_progressLine;
    QLineEdit *const m_employeeNum;
    QLineEdit *const m_first;
    QLineEdit *const m_last;
    QPushButton *const m_go;
    QPushButton *const m_stopEnd;
    const std::array<QRadioButton *, 4> m_answerButtons;
    QTimer *const m_progressTimer;

    Screen m_shown = Screen::SignIn;
    ExamData::QuestionBank m_questions;
    // The folder the bank was read from: the only one where the result may start a results file.
    ExamData::FolderIdentity m_bankFolder;
    std::int16_t m_currentQuestion = 0;
    std::vector<std::int16_t> m_wrongPositions;
    // While the clock runs, the tick count at which the exam would have started had it never
    // stopped; while it stands (the correct answer shown, the summary), the time taken so far.
    std::int32_t m_timingStart = 0;
    std::int32_t m_timeTaken = 0;
    // When the screen or its question last changed, on the clock of the user's presses; a press
    // within a double-click interval of it was aimed at what was there before.
    std::optional<std::int64_t> m_screenChangedAt;
};
