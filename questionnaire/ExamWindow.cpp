#include "ExamWindow.h"

#include "ClassicFont.h"
#include "Controls.h"
#include "ExamClock.h"
#include "ExamScreen.h"
#include "FlatButton.h"
#include "Messages.h"
#include "Twips.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr QRgb LightBlue = qRgb(160, 208, 255);
constexpr QRgb GoGreen = qRgb(0, 255, 0);
constexpr QRgb StopRed = qRgb(255, 0, 0);
constexpr QRgb CorrectGreen = qRgb(0, 192, 0);

const char *const LabelCaptions[6] = {
    "Welcome To The Pharmacology Exam",
    "Please enter your 6-digit Employee Number in the space provided, and then select the GO button.",
    "If you do not wish to take the exam at this time, select the STOP button",
    "Employee Number",
    "Employee First Name",
    "Employee Last Name",
};

// Labels 0 to 2 hold sentences and wrap; the captions from Label3 on are one line each, and a
// wrapped line would spill its top into the label below.
constexpr int FirstSingleLineLabel = 3;

// The sign-in caption of Label5 fits its place, the progress line often does not ("Question 10 of
// 10: 7 answered correctly. - 0:42" is wider), and a wrapped line would hide the time. The line
// gets the width of the labels above it, which nothing occupies once the sign-in boxes are gone.
constexpr int ProgressLineWidth = Twips::toPixels(7095);

void setBackground(QWidget *widget, QRgb colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLineEdit *newTextBox(QWidget *parent, const char *name, int maxLength, const char *labelText)
{
    auto *const box = newControl<QLineEdit>(parent, QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    box->setAccessibleName(QString::fromLatin1(labelText));
    return box;
}

QPushButton *newCommandButton(QWidget *parent, const char *name, const char *caption, QRgb colour)
{
    auto *const button =
        newControl<FlatButton>(parent, QString::fromLatin1(name), QString::fromLatin1(caption));
    button->setFont(classicFont(24));
    setBackground(button, colour);
    return button;
}

QLabel *newLabel(QWidget *parent, int index)
{
    QLabel *const label = newControl<QLabel>(parent, QStringLiteral("Label%1").arg(index),
                                             QString::fromLatin1(LabelCaptions[index]));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(index < FirstSingleLineLabel);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(ExamScreen::labelFont());
    return label;
}

std::array<QRadioButton *, 4> newAnswerButtons(QWidget *parent)
{
    const auto buttons = newControls<QRadioButton, 4>(parent, QStringLiteral("Answer"));
    for (QRadioButton *const button : buttons) {
        setBackground(button, LightBlue);
        button->hide();
    }
    return buttons;
}

// A radio button shows "&" as the mark of its shortcut key; answers show it as written.
QString buttonCaption(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The presses that make a button act: the mouse, Space and Enter on the button itself.
bool isPress(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent &>(event).key();
        return key == Qt::Key_Space || isEnter(key);
    }
    default:
        return false;
    }
}

// After a wrong answer the correct one stands out by more than its colour: it is bold, and a
// screen reader is told what it is. Its caption stays the answer's text.
void markCorrectAnswer(QRadioButton *button, bool marked)
{
    setBackground(button, marked ? CorrectGreen : LightBlue);
    QFont font = button->font();
    font.setBold(marked);
    button->setFont(font);
    button->setAccessibleDescription(marked ? QStringLiteral("The correct answer") : QString());
}

// What a screen reader says of Go after a wrong answer, beside its caption "Continue": the green
// band and the bold caption of the correct answer reach only the eye.
QString wrongAnswerDescription(int correct, const std::string &correctText)
{
    return QStringLiteral("Wrong answer. The correct answer is answer %1: %2")
        .arg(correct + 1)
        .arg(QString::fromStdString(correctText));
}

// The exam is a window of its own to a screen reader, named by its title, as a dialog or a main
// window is; a plain widget would pass for a part of one.
QAccessibleInterface *accessibleExamWindow(const QString &className, QObject *object)
{
    if (className != QLatin1String("ExamWindow") || !object->isWidgetType())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Window);
}

QString goCaption(ExamWindow::Screen screen)
{
    switch (screen) {
    case ExamWindow::Screen::SignIn:
        return QStringLiteral("Go");
    case ExamWindow::Screen::Question:
        return QStringLiteral("Accept");
    case ExamWindow::Screen::CorrectAnswerShown:
        return QStringLiteral("Continue");
    case ExamWindow::Screen::Summary:
        return QStringLiteral("Exit");
    }
    Q_UNREACHABLE();
    return QString();
}

} // namespace

ExamWindow::ExamWindow(std::unique_ptr<ExamFlow> exam, const ExamClock &clock, Messages &messages,
                       QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_clock(clock)
    , m_messages(messages)
    , m_session(std::move(exam))
    , m_headline(newLabel(this, 0))
    , m_scoreLine(newLabel(this, 1))
    , m_verdictLine(newLabel(this, 2))
    , m_employeeNumberCaption(newLabel(this, 3))
    , m_firstNameCaption(newLabel(this, 4))
    , m_progressLine(newLabel(this, 5))
    , m_employeeNumberBox(newTextBox(this, "EmployeeNum", ExamFlow::EmployeeNumberLength, LabelCaptions[3]))
    , m_firstNameBox(newTextBox(this, "First", ExamFlow::NameLength, LabelCaptions[4]))
    , m_lastNameBox(newTextBox(this, "Last", ExamFlow::NameLength, LabelCaptions[5]))
    , m_go(newCommandButton(this, "Go", "Go", GoGreen))
    , m_stopEnd(newCommandButton(this, "StopEnd", "Stop", StopRed))
    , m_answerButtons(newAnswerButtons(this))
    , m_progressTimer(newControl<QTimer>(this, QStringLiteral("DisplayTime")))
{
    static const bool accessibleAsAWindow = (QAccessible::installFactory(accessibleExamWindow), true);
    Q_UNUSED(accessibleAsAWindow);
    setWindowTitle(QStringLiteral("Test"));
    setFont(classicFont());
    setBackground(this, LightBlue);
    m_progressTimer->setInterval(500);

    placeControls();
    arrangeTabOrder();
    connectSignals();
    // Enter on Stop is Stop; from every other control it reaches the window, which presses Go.
    m_stopEnd->setAutoDefault(true);
    m_go->installEventFilter(this);
    m_employeeNumberBox->setFocus();
}

void ExamWindow::placeControls()
{
    setFixedSize(Twips::size(7170, 3180));
    move(Twips::toPixels(1665), Twips::toPixels(1545));
    const std::pair<QWidget *, QRect> places[] = {
        {m_headline, ExamScreen::QuestionPlace},
        {m_scoreLine, Twips::rect(120, 600, 6975, 735)},
        {m_verdictLine, Twips::rect(120, 1320, 6975, 375)},
        {m_employeeNumberCaption, Twips::rect(240, 2160, 1815, 375)},
        {m_firstNameCaption, Twips::rect(0, 2520, 2055, 375)},
        {m_progressLine, Twips::rect(0, 2880, 4455, 375)},
        {m_employeeNumberBox, Twips::rect(2040, 2160, 2055, 285)},
        {m_firstNameBox, Twips::rect(2040, 2520, 2055, 285)},
        {m_lastNameBox, Twips::rect(2040, 2880, 2055, 285)},
        {m_go, Twips::rect(4440, 2160, 1095, 975)},
        {m_stopEnd, Twips::rect(5760, 2160, 1095, 975)},
        {m_answerButtons[0], ExamScreen::answerPlace(0)},
        {m_answerButtons[1], ExamScreen::answerPlace(1)},
        {m_answerButtons[2], ExamScreen::answerPlace(2)},
        {m_answerButtons[3], ExamScreen::answerPlace(3)},
    };
    for (const auto &[control, place] : places)
        control->setGeometry(place);
    // The last answer's row runs under Go; the button stays clickable on top of it.
    m_go->raise();
}

void ExamWindow::arrangeTabOrder()
{
    const std::array<QWidget *, 9> order{
        m_employeeNumberBox, m_firstNameBox,     m_lastNameBox,     m_go, m_stopEnd, m_answerButtons[0],
        m_answerButtons[1],  m_answerButtons[2], m_answerButtons[3]};
    for (std::size_t index = 1; index < order.size(); ++index)
        setTabOrder(order[index - 1], order[index]);
}

void ExamWindow::connectSignals()
{
    connect(m_go, &QPushButton::clicked, this, &ExamWindow::goOn);
    connect(m_stopEnd, &QPushButton::clicked, this, &ExamWindow::close);
    connect(m_progressTimer, &QTimer::timeout, this, &ExamWindow::updateProgressLine);
    for (QRadioButton *const button : m_answerButtons) {
        connect(button, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                followSelectedAnswer();
        });
        button->installEventFilter(this);
    }
}

// The four answers are one stop of the Tab key, at the selected answer, from where the arrow
// keys move the selection. Qt moves the stop of a group of radio buttons only to the button that
// takes the focus; the first answer that each question selects by itself, or a button pressed
// and let go elsewhere, would leave it on an answer that is not selected, where Tab would land
// and the arrows would move the focus alone.
void ExamWindow::placeTabStopOnSelectedAnswer()
{
    const int selected = selectedAnswer();
    if (selected < 0)
        return;
    for (int index = 0; index < 4; ++index)
        m_answerButtons[index]->setFocusPolicy(index == selected ? Qt::StrongFocus : Qt::ClickFocus);
}

// A focus in the answers moves with the selection, also when the next question selects its first
// answer.
void ExamWindow::followSelectedAnswer()
{
    placeTabStopOnSelectedAnswer();
    const auto focused =
        std::find(m_answerButtons.begin(), m_answerButtons.end(), QApplication::focusWidget());
    if (focused != m_answerButtons.end())
        m_answerButtons[selectedAnswer()]->setFocus(Qt::OtherFocusReason);
}

// Go does what its caption says on the screen shown.
void ExamWindow::goOn()
{
    switch (m_session->stage()) {
    case Screen::SignIn:
        signIn();
        break;
    case Screen::Question:
        accept();
        break;
    case Screen::CorrectAnswerShown:
        continueExam();
        break;
    case Screen::Summary:
        close();
        break;
    }
}

// Every change of screen, and of the question on the question screen, comes through here. A press
// that comes too soon after it was aimed at what was there before.
void ExamWindow::showScreen()
{
    m_go->setText(goCaption(m_session->stage()));
    m_screenChangedAt = m_clock.pressTime();
}

void ExamWindow::updateProgressLine()
{
    m_progressLine->setText(m_session->progressLine());
}

void ExamWindow::showQuestionOrSummary()
{
    if (m_session->stage() == Screen::Summary) {
        showSummary();
        return;
    }
    m_answerButtons[0]->setChecked(true);
    for (int index = 1; index < 4; ++index)
        m_answerButtons[index]->setChecked(false);
    showScreen();
    const ExamData::QuestionRecord question = m_session->question();
    const QString questionText = QString::fromStdString(question.questionText);
    m_headline->setText(questionText);
    m_headline->setToolTip(ExamScreen::questionFits(questionText) ? QString() : questionText);
    for (int index = 0; index < 4; ++index)
        showAnswer(index, QString::fromStdString(question.answerText[index]));
}

// An answer too long for its row ends in "…" instead of running under Go or off the window; its
// tooltip then holds the whole text.
void ExamWindow::showAnswer(int index, const QString &text)
{
    const QString caption = ExamScreen::answerCaption(index, text);
    m_answerButtons[index]->setText(buttonCaption(caption));
    m_answerButtons[index]->setToolTip(caption == text ? QString() : text);
}

void ExamWindow::signIn()
{
    if (const auto refusal =
            m_session->signIn({m_employeeNumberBox->text(), m_firstNameBox->text(), m_lastNameBox->text()})) {
        refuse(*refusal);
        return;
    }
    layOutQuestionScreen();
    showQuestionOrSummary();
}

// After a message about the input the box to correct has the focus, its text selected to be
// typed over.
void ExamWindow::refuse(const ExamFlow::Refusal &refusal)
{
    m_messages.inform(refusal.message);
    QLineEdit *box = nullptr;
    switch (refusal.box) {
    case ExamFlow::Refusal::Box::None:
        return;
    case ExamFlow::Refusal::Box::EmployeeNumber:
        box = m_employeeNumberBox;
        break;
    case ExamFlow::Refusal::Box::FirstName:
        box = m_firstNameBox;
        break;
    case ExamFlow::Refusal::Box::LastName:
        box = m_lastNameBox;
        break;
    }
    box->setFocus();
    box->selectAll();
}

void ExamWindow::layOutQuestionScreen()
{
    for (QLabel *const label : {m_scoreLine, m_verdictLine, m_employeeNumberCaption, m_firstNameCaption})
        label->hide();
    for (QRadioButton *const button : m_answerButtons)
        button->show();
    m_headline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_employeeNumberBox->hide();
    m_firstNameBox->hide();
    m_lastNameBox->hide();
    m_stopEnd->hide();
    m_go->resize(ExamScreen::AcceptButtonPlace.size());
    m_progressLine->resize(ProgressLineWidth, m_progressLine->height());
    m_progressTimer->start();
}

int ExamWindow::selectedAnswer() const
{
    const auto selected = std::find_if(m_answerButtons.begin(), m_answerButtons.end(),
                                       [](const QRadioButton *button) { return button->isChecked(); });
    return selected == m_answerButtons.end() ? -1 : static_cast<int>(selected - m_answerButtons.begin());
}

void ExamWindow::accept()
{
    m_session->answer(selectedAnswer());
    if (endIfLost())
        return;
    if (m_session->stage() != Screen::CorrectAnswerShown) {
        showQuestionOrSummary();
        return;
    }
    const int correct = m_session->correctAnswer();
    markCorrectAnswer(m_answerButtons[correct], true);
    tellWrongAnswer(wrongAnswerDescription(correct, m_session->question().answerText[correct]));
    showScreen();
    m_progressTimer->stop();
    // The progress line keeps the time at which the clock stopped.
    updateProgressLine();
}

void ExamWindow::continueExam()
{
    const int correct = m_session->correctAnswer();
    m_session->continueExam();
    if (endIfLost())
        return;
    m_progressTimer->start();
    markCorrectAnswer(m_answerButtons[correct], false);
    m_go->setAccessibleDescription(QString());
    showQuestionOrSummary();
}

// Go says to a screen reader that the answer was wrong and which one is correct: a change of the
// description of the control with the focus is spoken, and so is the description of a control
// that the focus comes to. Go takes the focus from an answer accepted with Enter.
void ExamWindow::tellWrongAnswer(const QString &description)
{
    m_go->setAccessibleDescription(description);
    m_go->setFocus(Qt::OtherFocusReason);
}

// An exam whose recorder is gone cannot go on; the window says why and closes.
bool ExamWindow::endIfLost()
{
    const std::optional<QString> reason = m_session->lostReason();
    if (!reason)
        return false;
    m_progressTimer->stop();
    m_messages.inform(*reason);
    close();
    return true;
}

void ExamWindow::showSummary()
{
    for (QRadioButton *const button : m_answerButtons)
        button->hide();
    m_headline->setText(QStringLiteral("EXAM SUMMARY"));
    m_headline->setToolTip(QString());
    showScreen();

    m_scoreLine->setText(m_session->scoreLine());
    m_scoreLine->show();
    m_verdictLine->setText(m_session->verdictLine());
    QFont verdictFont = m_verdictLine->font();
    verdictFont.setBold(true);
    m_verdictLine->setFont(verdictFont);
    m_verdictLine->show();

    m_progressTimer->stop();
    updateProgressLine();
    recordResult();
}

// The summary stays on screen whatever happens here; a result that cannot be saved is never
// dropped without the employee being told and offered another try.
void ExamWindow::recordResult()
{
    while (const std::optional<QString> tryAgain = m_session->recordResult()) {
        if (!m_messages.ask(*tryAgain))
            return;
    }
}

// The window manager may close the window even without a close box: that is Stop on the sign-in
// screen and Exit on the summary, and it is refused while the questions run.
bool ExamWindow::mayClose() const
{
    return m_session->mayEnd();
}

void ExamWindow::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    m_progressTimer->stop();
    event->accept();
    emit ended();
}

bool ExamWindow::pressComesTooSoon() const
{
    return m_screenChangedAt
           && m_clock.pressTime() - *m_screenChangedAt < QApplication::doubleClickInterval();
}

// A press on Go that comes too soon never makes the button go down, so it never clicks. An answer
// that loses the focus leaves the Tab stop with the selected one.
bool ExamWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_go && isPress(*event) && pressComesTooSoon())
        return true;
    if (event->type() == QEvent::FocusOut && watched != m_go)
        placeTabStopOnSelectedAnswer();
    return QWidget::eventFilter(watched, event);
}

void ExamWindow::keyPressEvent(QKeyEvent *event)
{
    if (!isEnter(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && !pressComesTooSoon())
        m_go->click();
}
