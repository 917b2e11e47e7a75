#include "ExamWindow.h"

#include "ClassicFont.h"
#include "Controls.h"
#include "DataFileError.h"
#include "ExamClock.h"
#include "ExamScore.h"
#include "ExamScreen.h"
#include "ExamTexts.h"
#include "FlatButton.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "StorableText.h"
#include "TestRecord.h"
#include "Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <new>

namespace {

constexpr QRgb LightBlue = qRgb(160, 208, 255);
constexpr QRgb GoGreen = qRgb(0, 255, 0);
constexpr QRgb StopRed = qRgb(255, 0, 0);
constexpr QRgb CorrectGreen = qRgb(0, 192, 0);

constexpr int EmployeeNumberLength = 6;
constexpr int NameLength = 15;

const char *const LabelCaptions[6] = {
    "Welcome To The Pharmacology Exam",
    "Please enter your 6-digit Employee Number in the space provided, and then select the GO button.",
    "If you do not wish to take the exam at this time, select the STOP button",
    "Employee Number",
    "Employee First Name",
    "Employee Last Name",
};

const QRect LabelPlaces[6] = {
    ExamScreen::QuestionPlace,         Twips::rect(120, 600, 6975, 735), Twips::rect(120, 1320, 6975, 375),
    Twips::rect(240, 2160, 1815, 375), Twips::rect(0, 2520, 2055, 375),  Twips::rect(0, 2880, 4455, 375),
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

bool isEmployeeNumber(const QString &text)
{
    if (text.size() < EmployeeNumberLength)
        return false;
    return std::all_of(text.begin(), text.begin() + EmployeeNumberLength,
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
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

ExamWindow::ExamWindow(const QString &dataFolder, const ExamClock &clock, Messages &messages, QWidget *parent)
    : QWidget(parent,
              Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_dataFolder(QFile::encodeName(dataFolder).toStdString())
    , m_clock(clock)
    , m_userMessages(messages)
    , m_headline(newLabel(this, 0))
    , m_scoreLine(newLabel(this, 1))
    , m_verdictLine(newLabel(this, 2))
    , m_employeeNumCaption(newLabel(this, 3))
    , m_firstCaption(newLabel(this, 4))
    , m_progressLine(newLabel(this, 5))
    , m_employeeNum(newTextBox(this, "EmployeeNum", EmployeeNumberLength, LabelCaptions[3]))
    , m_first(newTextBox(this, "First", NameLength, LabelCaptions[4]))
    , m_last(newTextBox(this, "Last", NameLength, LabelCaptions[5]))
    , m_go(newCommandButton(this, "Go", "Go", GoGreen))
    , m_stopEnd(newCommandButton(this, "StopEnd", "Stop", StopRed))
    , m_answerButtons(newAnswerButtons(this))
    , m_progressTimer(newControl<QTimer>(this, QStringLiteral("DisplayTime")))
{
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
    m_employeeNum->setFocus();
}

void ExamWindow::placeControls()
{
    setFixedSize(Twips::size(7170, 3180));
    move(Twips::toPixels(1665), Twips::toPixels(1545));
    const std::array<QLabel *, 6> labels{m_headline,           m_scoreLine,    m_verdictLine,
                                         m_employeeNumCaption, m_firstCaption, m_progressLine};
    for (std::size_t index = 0; index < labels.size(); ++index)
        labels[index]->setGeometry(LabelPlaces[index]);
    m_employeeNum->setGeometry(Twips::rect(2040, 2160, 2055, 285));
    m_first->setGeometry(Twips::rect(2040, 2520, 2055, 285));
    m_last->setGeometry(Twips::rect(2040, 2880, 2055, 285));
    m_go->setGeometry(Twips::rect(4440, 2160, 1095, 975));
    m_stopEnd->setGeometry(Twips::rect(5760, 2160, 1095, 975));
    for (int index = 0; index < 4; ++index)
        m_answerButtons[index]->setGeometry(ExamScreen::answerPlace(index));
    // The last answer's row runs under Go; the button stays clickable on top of it.
    m_go->raise();
}

void ExamWindow::arrangeTabOrder()
{
    const std::array<QWidget *, 9> order{m_employeeNum,
                                         m_first,
                                         m_last,
                                         m_go,
                                         m_stopEnd,
                                         m_answerButtons[0],
                                         m_answerButtons[1],
                                         m_answerButtons[2],
                                         m_answerButtons[3]};
    for (std::size_t index = 1; index < order.size(); ++index)
        setTabOrder(order[index - 1], order[index]);
}

void ExamWindow::connectSignals()
{
    connect(m_go, &QPushButton::clicked, this, &ExamWindow::goOn);
    connect(m_stopEnd, &QPushButton::clicked, this, &ExamWindow::close);
    connect(m_progressTimer, &QTimer::timeout, this, &ExamWindow::updateProgressLine);
}

// Go does what its caption says on the screen shown.
void ExamWindow::goOn()
{
    switch (m_shown) {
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
void ExamWindow::showScreen(Screen screen)
{
    m_shown = screen;
    m_go->setText(goCaption(screen));
    m_screenChangedAt = m_clock.pressTime();
}

void ExamWindow::updateProgressLine()
{
    showQuestionProgress(ticksBetween(m_timingStart, m_clock.getTickCount()));
}

// The question on screen counts as neither right nor wrong yet.
void ExamWindow::showQuestionProgress(std::int32_t elapsed)
{
    showProgress(m_currentQuestion + 1, m_currentQuestion - static_cast<int>(m_wrongPositions.size()),
                 elapsed);
}

void ExamWindow::showProgress(int questionNumber, int correctCount, std::int32_t elapsed)
{
    m_progressLine->setText(progressLineText(questionNumber, m_questions.count(), correctCount, elapsed));
}

void ExamWindow::showQuestionOrSummary()
{
    if (m_currentQuestion == m_questions.count()) {
        showSummary();
        return;
    }
    m_answerButtons[0]->setChecked(true);
    for (int index = 1; index < 4; ++index)
        m_answerButtons[index]->setChecked(false);
    showScreen(Screen::Question);
    const ExamData::QuestionRecord question = m_questions.at(m_currentQuestion);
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
    if (!signInInputIsValid() || !resultCanBeRecorded() || !loadQuestions())
        return;
    m_wrongPositions.clear();
    m_timingStart = m_clock.getTickCount();
    layOutQuestionScreen();
    showQuestionOrSummary();
}

bool ExamWindow::signInInputIsValid()
{
    if (!isEmployeeNumber(m_employeeNum->text())) {
        refuse(QStringLiteral("Please put in your 6 digit employee number."), m_employeeNum);
        return false;
    }
    if (m_last->text().isEmpty() || m_first->text().isEmpty()) {
        refuse(QStringLiteral("Please put in your first and last name (both fields may "
                              "be no larger than 15 characters)."),
               m_first->text().isEmpty() ? m_first : m_last);
        return false;
    }
    return namesAreStorable();
}

// A name is recorded exactly as typed or not at all: a character the results file cannot hold
// would otherwise be stored as "?".
bool ExamWindow::namesAreStorable()
{
    for (QLineEdit *const box : {m_first, m_last}) {
        const QString unkept = StorableText::unkeptCharacters(box->text());
        if (unkept.isEmpty())
            continue;
        refuse(QStringLiteral("These characters of your name cannot be stored: %1. Please type "
                              "the name without them, for example with the plain letter instead.")
                   .arg(StorableText::characterList(unkept)),
               box);
        return false;
    }
    return true;
}

// Nobody should sit an exam only to learn at the summary that the result cannot be kept.
bool ExamWindow::resultCanBeRecorded()
{
    try {
        ExamData::ResultsFile::checkMayAppend(m_dataFolder);
        return true;
    } catch (const ExamData::DataFileError &error) {
        m_userMessages.inform(QStringLiteral("The exam cannot start, because your result could not be "
                                             "saved: %1. The results are kept in the folder %2; the "
                                             "administrator can give you access to it.")
                                  .arg(errorReason(error), folderText(m_dataFolder)));
        return false;
    }
}

// After the message the box to correct has the focus, its text selected to be typed over.
void ExamWindow::refuse(const QString &message, QLineEdit *box)
{
    m_userMessages.inform(message);
    box->setFocus();
    box->selectAll();
}

// Takes the bank only when the exam can run on it: at least one question, and a correct answer
// among the four offered for every question. Otherwise says why and leaves the state alone.
bool ExamWindow::loadQuestions()
{
    ExamData::QuestionBank bank;
    const std::optional<ExamData::FolderIdentity> bankFolder = ExamData::identityOfFolder(m_dataFolder);
    try {
        bank = ExamData::QuestionBankFile::loadQuestionBank(m_dataFolder);
    } catch (const ExamData::DataFileError &error) {
        bankNotRead(error);
        return false;
    } catch (const std::bad_alloc &) {
        bankNotRead(ExamData::OutOfMemoryError(m_dataFolder, ExamData::QuestionBankFile::FileName));
        return false;
    }
    if (bank.empty()) {
        m_userMessages.inform(
            QStringLiteral("The question bank holds no questions, so the exam cannot start."));
        return false;
    }
    for (int position = 0; position < bank.count(); ++position) {
        if (bank.correctAnswerAt(position) >= ExamData::AnswerCount) {
            m_userMessages.inform(QStringLiteral("Question %1 of the question bank has no valid correct "
                                                 "answer, so the exam cannot start.")
                                      .arg(position + 1));
            return false;
        }
    }
    m_questions = std::move(bank);
    m_bankFolder = bankFolder.value_or(ExamData::FolderIdentity{});
    return true;
}

void ExamWindow::layOutQuestionScreen()
{
    for (QLabel *const label : {m_scoreLine, m_verdictLine, m_employeeNumCaption, m_firstCaption})
        label->hide();
    for (QRadioButton *const button : m_answerButtons)
        button->show();
    m_headline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_employeeNum->hide();
    m_first->hide();
    m_last->hide();
    m_stopEnd->hide();
    m_go->resize(ExamScreen::AcceptButtonPlace.size());
    m_progressLine->resize(ProgressLineWidth, m_progressLine->height());
    m_progressTimer->start();
}

void ExamWindow::accept()
{
    const std::uint8_t correct = m_questions.correctAnswerAt(m_currentQuestion);
    if (m_answerButtons[correct]->isChecked()) {
        ++m_currentQuestion;
        showQuestionOrSummary();
        return;
    }
    setBackground(m_answerButtons[correct], CorrectGreen);
    showScreen(Screen::CorrectAnswerShown);
    stopTiming();
    // The progress line keeps the time at which the clock stopped.
    showQuestionProgress(m_timeTaken);
    m_wrongPositions.push_back(m_currentQuestion);
}

void ExamWindow::continueExam()
{
    resumeTiming();
    setBackground(m_answerButtons[m_questions.correctAnswerAt(m_currentQuestion)], LightBlue);
    ++m_currentQuestion;
    showQuestionOrSummary();
}

void ExamWindow::stopTiming()
{
    m_progressTimer->stop();
    m_timeTaken = ticksBetween(m_timingStart, m_clock.getTickCount());
}

// The time the correct answer stood on the screen is not exam time.
void ExamWindow::resumeTiming()
{
    m_timingStart = ticksBetween(m_timeTaken, m_clock.getTickCount());
    m_progressTimer->start();
}

void ExamWindow::showSummary()
{
    for (QRadioButton *const button : m_answerButtons)
        button->hide();
    m_headline->setText(QStringLiteral("EXAM SUMMARY"));
    m_headline->setToolTip(QString());
    showScreen(Screen::Summary);

    const int questionCount = m_questions.count();
    const int correctCount = questionCount - static_cast<int>(m_wrongPositions.size());
    const double percent = scorePercent(questionCount, static_cast<int>(m_wrongPositions.size()));
    m_scoreLine->setText(QStringLiteral("Of the %1 questions you have answered, %2% were answered "
                                        "correctly.")
                             .arg(questionCount)
                             .arg(percentText(percent, QLocale::system())));
    m_scoreLine->show();
    m_verdictLine->setText(isPassed(percent) ? QStringLiteral("You have passed this test.")
                                             : QStringLiteral("You have not passed this test."));
    QFont verdictFont = m_verdictLine->font();
    verdictFont.setBold(true);
    m_verdictLine->setFont(verdictFont);
    m_verdictLine->show();

    stopTiming();
    // The last line counts the last question as the one on screen.
    showProgress(questionCount, correctCount, m_timeTaken);
    recordResult();
}

// The summary stays on screen whatever happens here; a result that cannot be saved is never
// dropped without the employee being told and offered another try.
void ExamWindow::recordResult()
{
    const ExamData::TestRecord record = result();
    for (;;) {
        try {
            ExamData::ResultsFile::appendTestRecord(m_dataFolder, record, m_bankFolder);
            return;
        } catch (const ExamData::DataFileError &error) {
            if (!offerAnotherTry(error))
                return;
        } catch (const std::bad_alloc &) {
            if (!offerAnotherTry(ExamData::OutOfMemoryError(m_dataFolder, ExamData::ResultsFile::FileName)))
                return;
        }
    }
}

void ExamWindow::bankNotRead(const ExamData::DataFileError &error)
{
    m_userMessages.inform(QStringLiteral("The question bank could not be read, so the exam cannot start: %1.")
                              .arg(errorReason(error)));
}

bool ExamWindow::offerAnotherTry(const ExamData::DataFileError &error)
{
    return m_userMessages.ask(
        QStringLiteral("Your result could not be saved: %1. Try again?").arg(errorReason(error)));
}

ExamData::TestRecord ExamWindow::result() const
{
    ExamData::TestRecord record;
    record.employeeNumber = m_employeeNum->text().left(EmployeeNumberLength).toInt();
    record.firstName = m_first->text().toStdString();
    record.lastName = m_last->text().toStdString();
    record.finishDate = m_clock.todayText().toStdString();
    record.totalTime = m_timeTaken;
    record.wrongQuestions = m_wrongPositions;
    return record;
}

// The window manager may close the window even without a close box: that is Stop on the sign-in
// screen and Exit on the summary, and it is refused while the questions run.
bool ExamWindow::mayClose() const
{
    return m_shown == Screen::SignIn || m_shown == Screen::Summary;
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

// A press on Go that comes too soon never makes the button go down, so it never clicks.
bool ExamWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_go && isPress(*event) && pressComesTooSoon())
        return true;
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
