#pragma once

#include "ExamFlow.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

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

// The exam program's one window: in turn the sign-in screen, the question screen (with, after a
// wrong answer, the correct one shown) and the summary. It shows the state of its exam (an
// ExamSession on the data folder, or a RecorderSession) and forwards the user's actions to it.
class ExamWindow : public QWidget {
    Q_OBJECT

public:
    using Screen = ExamFlow::Stage;

    ExamWindow(std::unique_ptr<ExamFlow> exam, const ExamClock &clock, Messages &messages,
               QWidget *parent = nullptr);

    Screen currentScreen() const { return m_session->stage(); }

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
    void showScreen();
    void updateProgressLine();
    void showQuestionOrSummary();
    void showAnswer(int index, const QString &text);

    void signIn();
    void refuse(const ExamFlow::Refusal &refusal);
    void layOutQuestionScreen();
    void accept();
    void continueExam();
    void tellWrongAnswer(const QString &description);
    void placeTabStopOnSelectedAnswer();
    void followSelectedAnswer();
    bool endIfLost();
    void showSummary();
    void recordResult();
    int selectedAnswer() const;
    bool mayClose() const;
    bool pressComesTooSoon() const;

    const ExamClock &m_clock;
    Messages &m_messages;
    const std::unique_ptr<ExamFlow> m_session;

    // The labels' roles change with the screen: the headline welcomes, then asks each question,
    // then heads the summary; the two lines below it explain the sign-in and later give the
    // score and the verdict; the progress line is the last name's caption at sign-in.
    QLabel *const m_headline;
    QLabel *const m_scoreLine;
    QLabel *const m_verdictLine;
    QLabel *const m_employeeNumberCaption;
    QLabel *const m_firstNameCaption;
    QLabel *const m_progressLine;
    QLineEdit *const m_employeeNumberBox;
    QLineEdit *const m_firstNameBox;
    QLineEdit *const m_lastNameBox;
    QPushButton *const m_go;
    QPushButton *const m_stopEnd;
    const std::array<QRadioButton *, 4> m_answerButtons;
    QTimer *const m_progressTimer;

    // When the screen or its question last changed, on the clock of the user's presses; a press
    // within a double-click interval of it was aimed at what was there before.
    std::optional<std::int64_t> m_screenChangedAt;
};
