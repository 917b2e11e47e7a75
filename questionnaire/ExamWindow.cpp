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
    ExamScreen::QuestionPlace,         Twips::Rect(120, 600, 6975, 735),
    Twips::Rect(120, 1320, 6975, 375), Twips::Rect(240, 2160, 1815, 375),
    Twips::Rect(0, 2520, 2055, 375),   Twips::Rect(0, 2880, 4455, 375),
};

// Labels 0 to 2 hold sentences and wrap; the captions from Label3 on are one line each, and a
// wrapped line would spill its top into the label below.
constexpr int FirstSingleLineLabel = 3;

// The sign-in caption of Label5 fits its place, the progress line often does not ("Question 10 of
// 10: 7 answered correctly. - 0:42" is wider), and a wrapped line would hide the time. The line
// gets the width of the labels above it, which nothing occupies once the sign-in boxes are gone.
constexpr int ProgressLineWidth = Twips::ToPixels(7095);

void SetBackground(QWidget *widget, QRgb colour)
{
    QPalette palette = widget->palette();
    palette.setColor(widget->backgroundRole(), colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QLineEdit *NewTextBox(QWidget *parent, const char *name, int maxLength, const char *labelText)
{
    auto *const box = NewControl<QLineEdit>(parent, QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    box->setAccessibleName(QString::fromLatin1(labelText));
    return box;
}

QPushButton *NewCommandButton(QWidget *parent, const char *name, const char *caption, QRgb colour)
{
    auto *const button = NewControl<FlatButton>(parent, QString::fromLatin1(name), QString::fromLatin1(caption));
    button->setFont(ClassicFont(24));
    SetBackground(button, colour);
    return button;
}

QLabel *NewLabel(QWidget *parent, int index)
{
    QLabel *const label = NewControl<QLabel>(parent, QStringLiteral("Label%1").arg(index),
                                             QString::fromLatin1(LabelCaptions[index]));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(index < FirstSingleLineLabel);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(ExamScreen::LabelFont());
    return label;
}

std::array<QRadioButton *, 4> NewAnswerButtons(QWidget *parent)
{
    const auto buttons = NewControls<QRadioButton, 4>(parent, QStringLiteral("Answer"));
    for (QRadioButton *const button : buttons) {
        SetBackground(button, LightBlue);
        button->hide();
    }
    return buttons;
}

// A radio button shows "&" as the mark of its shortcut key; answers show it as written.
QString ButtonCaption(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

bool IsEmployeeNumber(const QString &text)
{
    if (text.size() < EmployeeNumberLength)
        return false;
    return std::all_of(text.begin(), text.begin() + EmployeeNumberLength,
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// The presses that make a button act: the mouse, Space and Enter on the button itself.
bool IsPress(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::KeyPress: {
        const int key = static_cast<const QKeyEvent &>(event).key();
        return key == Qt::Key_Space || IsEnter(key);
    }
    default:
        return false;
    }
}

QString GoCaption(ExamWindow::Screen screen)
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

ExamWindow::ExamWindow(const QString &dataFolder, const ExamClock &clock, Messages &messages,
                       QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , DataFolder(QFile::encodeName(dataFolder).toStdString())
    , Clock(clock)
    , UserMessages(messages)
    , Headline(NewLabel(this, 0))
    , ScoreLine(NewLabel(this, 1))
    , VerdictLine(NewLabel(this, 2))
    , EmployeeNumCaption(NewLabel(this, 3))
    , FirstCaption(NewLabel(this, 4))
    , ProgressLine(NewLabel(this, 5))
    , EmployeeNum(NewTextBox(this, "EmployeeNum", EmployeeNumberLength, LabelCaptions[3]))
    , First(NewTextBox(this, "First", NameLength, LabelCaptions[4]))
    , Last(NewTextBox(this, "Last", NameLength, LabelCaptions[5]))
    , Go(NewCommandButton(this, "Go", "Go", GoGreen))
    , StopEnd(NewCommandButton(this, "StopEnd", "Stop", StopRed))
    , AnswerButtons(NewAnswerButtons(this))
    , ProgressTimer(NewControl<QTimer>(this, QStringLiteral("DisplayTime")))
{
    setWindowTitle(QStringLiteral("Test"));
    setFont(ClassicFont());
    SetBackground(this, LightBlue);
    ProgressTimer->setInterval(500);

    PlaceControls();
    ArrangeTabOrder();
    ConnectSignals();
    // Enter on Stop is Stop; from every other control it reaches the window, which presses Go.
    StopEnd->setAutoDefault(true);
    Go->installEventFilter(this);
    EmployeeNum->setFocus();
}

void ExamWindow::PlaceControls()
{
    setFixedSize(Twips::Size(7170, 3180));
    move(Twips::ToPixels(1665), Twips::ToPixels(1545));
    const std::array<QLabel *, 6> labels{Headline, ScoreLine, VerdictLine, EmployeeNumCaption, FirstCaption, ProgressLine};
    for (std::size_t index = 0; index < labels.size(); ++index)
        labels[index]->setGeometry(LabelPlaces[index]);
    EmployeeNum->setGeometry(Twips::Rect(2040, 2160, 2055, 285));
    First->setGeometry(Twips::Rect(2040, 2520, 2055, 285));
    Last->setGeometry(Twips::Rect(2040, 2880, 2055, 285));
    Go->setGeometry(Twips::Rect(4440, 2160, 1095, 975));
    StopEnd->setGeometry(Twips::Rect(5760, 2160, 1095, 975));
    for (int index = 0; index < 4; ++index)
        AnswerButtons[index]->setGeometry(ExamScreen::AnswerPlace(index));
    // The last answer's row runs under Go; the button stays clickable on top of it.
    Go->raise();
}

void ExamWindow::ArrangeTabOrder()
{
    const std::array<QWidget *, 9> order{EmployeeNum,      First,           Last,
                                         Go,               StopEnd,         AnswerButtons[0],
                                         AnswerButtons[1], AnswerButtons[2], AnswerButtons[3]};
    for (std::size_t index = 1; index < order.size(); ++index)
        setTabOrder(order[index - 1], order[index]);
}

void ExamWindow::ConnectSignals()
{
    connect(Go, &QPushButton::clicked, this, &ExamWindow::GoOn);
    connect(StopEnd, &QPushButton::clicked, this, &ExamWindow::close);
    connect(ProgressTimer, &QTimer::timeout, this, &ExamWindow::UpdateProgressLine);
}

// Go does what its caption says on the screen shown.
void ExamWindow::GoOn()
{
    switch (Shown) {
    case Screen::SignIn:
        SignIn();
        break;
    case Screen::Question:
        Accept();
        break;
    case Screen::CorrectAnswerShown:
        ContinueExam();
        break;
    case Screen::Summary:
        close();
        break;
    }
}

// Every change of screen, and of the question on the question screen, comes through here. A press
// that comes too soon after it was aimed at what was there before.
void ExamWindow::ShowScreen(Screen screen)
{
    Shown = screen;
    Go->setText(GoCaption(screen));
    ScreenChangedAt = Clock.PressTime();
}

void ExamWindow::UpdateProgressLine()
{
    ShowProgress(CurrentQuestion + 1, CurrentQuestion - static_cast<int>(WrongPositions.size()),
                 TicksBetween(TimingStart, Clock.GetTickCount()));
}

void ExamWindow::ShowProgress(int questionNumber, int correctCount, std::int32_t elapsed)
{
    ProgressLine->setText(ProgressLineText(questionNumber, Questions.Count(), correctCount, elapsed));
}

void ExamWindow::ShowQuestionOrSummary()
{
    if (CurrentQuestion == Questions.Count()) {
        ShowSummary();
        return;
    }
    AnswerButtons[0]->setChecked(true);
    for (int index = 1; index < 4; ++index)
        AnswerButtons[index]->setChecked(false);
    ShowScreen(Screen::Question);
    const ExamData::QuestionRecord question = Questions.At(CurrentQuestion);
    const QString questionText = QString::fromStdString(question.QuestionText);
    Headline->setText(questionText);
    Headline->setToolTip(ExamScreen::QuestionFits(questionText) ? QString() : questionText);
    for (int index = 0; index < 4; ++index)
        ShowAnswer(index, QString::fromStdString(question.AnswerText[index]));
}

// An answer too long for its row ends in "…" instead of running under Go or off the window; its
// tooltip then holds the whole text.
void ExamWindow::ShowAnswer(int index, const QString &text)
{
    const QString caption = ExamScreen::AnswerCaption(index, text);
    AnswerButtons[index]->setText(ButtonCaption(caption));
    AnswerButtons[index]->setToolTip(caption == text ? QString() : text);
}

void ExamWindow::SignIn()
{
    if (!SignInInputIsValid() || !ResultCanBeRecorded() || !LoadQuestions())
        return;
    WrongPositions.clear();
    TimingStart = Clock.GetTickCount();
    LayOutQuestionScreen();
    ShowQuestionOrSummary();
}

bool ExamWindow::SignInInputIsValid()
{
    if (!IsEmployeeNumber(EmployeeNum->text())) {
        Refuse(QStringLiteral("Please put in your 6 digit employee number."), EmployeeNum);
        return false;
    }
    if (Last->text().isEmpty() || First->text().isEmpty()) {
        Refuse(QStringLiteral("Please put in your first and last name (both fields may "
                              "be no larger than 15 characters)."),
               First->text().isEmpty() ? First : Last);
        return false;
    }
    return NamesAreStorable();
}

// A name is recorded exactly as typed or not at all: a character the results file cannot hold
// would otherwise be stored as "?".
bool ExamWindow::NamesAreStorable()
{
    for (QLineEdit *const box : {First, Last}) {
        const QString unkept = StorableText::UnkeptCharacters(box->text());
        if (unkept.isEmpty())
            continue;
        Refuse(QStringLiteral("These characters of your name cannot be stored: %1. Please type "
                              "the name without them, for example with the plain letter instead.")
                   .arg(StorableText::CharacterList(unkept)),
               box);
        return false;
    }
    return true;
}

// Nobody should sit an exam only to learn at the summary that the result cannot be kept.
bool ExamWindow::ResultCanBeRecorded()
{
    try {
        ExamData::ResultsFile::CheckMayAppend(DataFolder);
        return true;
    } catch (const ExamData::DataFileError &error) {
        UserMessages.Inform(QStringLiteral("The exam cannot start, because your result could not be "
                                           "saved: %1. The results are kept in the folder %2; the "
                                           "administrator can give you access to it.")
                                .arg(ErrorReason(error), FolderText(DataFolder)));
        return false;
    }
}

// After the message the box to correct has the focus, its text selected to be typed over.
void ExamWindow::Refuse(const QString &message, QLineEdit *box)
{
    UserMessages.Inform(message);
    box->setFocus();
    box->selectAll();
}

// Takes the bank only when the exam can run on it: at least one question, and a correct answer
// among the four offered for every question. Otherwise says why and leaves the state alone.
bool ExamWindow::LoadQuestions()
{
    ExamData::QuestionBank bank;
    try {
        bank = ExamData::QuestionBankFile::LoadQuestionBank(DataFolder);
    } catch (const ExamData::DataFileError &error) {
        BankNotRead(error);
        return false;
    } catch (const std::bad_alloc &) {
        BankNotRead(ExamData::OutOfMemoryError(DataFolder, ExamData::QuestionBankFile::FileName));
        return false;
    }
    if (bank.Empty()) {
        UserMessages.Inform(
            QStringLiteral("The question bank holds no questions, so the exam cannot start."));
        return false;
    }
    for (int position = 0; position < bank.Count(); ++position) {
        if (bank.CorrectAnswerAt(position) >= ExamData::AnswerCount) {
            UserMessages.Inform(QStringLiteral("Question %1 of the question bank has no valid correct "
                                               "answer, so the exam cannot start.")
                                    .arg(position + 1));
            return false;
        }
    }
    Questions = std::move(bank);
    return true;
}

void ExamWindow::LayOutQuestionScreen()
{
    for (QLabel *const label : {ScoreLine, VerdictLine, EmployeeNumCaption, FirstCaption})
        label->hide();
    for (QRadioButton *const button : AnswerButtons)
        button->show();
    Headline->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    EmployeeNum->hide();
    First->hide();
    Last->hide();
    StopEnd->hide();
    Go->resize(ExamScreen::AcceptButtonPlace.size());
    ProgressLine->resize(ProgressLineWidth, ProgressLine->height());
    ProgressTimer->start();
}

void ExamWindow::Accept()
{
    const std::uint8_t correct = Questions.CorrectAnswerAt(CurrentQuestion);
    if (AnswerButtons[correct]->isChecked()) {
        ++CurrentQuestion;
        ShowQuestionOrSummary();
        return;
    }
    SetBackground(AnswerButtons[correct], CorrectGreen);
    ShowScreen(Screen::CorrectAnswerShown);
    StopTiming();
    WrongPositions.push_back(CurrentQuestion);
}

void ExamWindow::ContinueExam()
{
    ResumeTiming();
    SetBackground(AnswerButtons[Questions.CorrectAnswerAt(CurrentQuestion)], LightBlue);
    ++CurrentQuestion;
    ShowQuestionOrSummary();
}

// The progress line keeps the time at which the clock stopped.
void ExamWindow::StopTiming()
{
    ProgressTimer->stop();
    UpdateProgressLine();
    TimeTaken = TicksBetween(TimingStart, Clock.GetTickCount());
}

// The time the correct answer stood on the screen is not exam time.
void ExamWindow::ResumeTiming()
{
    TimingStart = TicksBetween(TimeTaken, Clock.GetTickCount());
    ProgressTimer->start();
}

void ExamWindow::ShowSummary()
{
    for (QRadioButton *const button : AnswerButtons)
        button->hide();
    Headline->setText(QStringLiteral("EXAM SUMMARY"));
    Headline->setToolTip(QString());
    ShowScreen(Screen::Summary);

    const int questionCount = Questions.Count();
    const int correctCount = questionCount - static_cast<int>(WrongPositions.size());
    const double percent = ScorePercent(questionCount, static_cast<int>(WrongPositions.size()));
    ScoreLine->setText(QStringLiteral("Of the %1 questions you have answered, %2% were answered "
                                      "correctly.")
                           .arg(questionCount)
                           .arg(PercentText(percent, QLocale::system())));
    ScoreLine->show();
    VerdictLine->setText(IsPassed(percent) ? QStringLiteral("You have passed this test.")
                                        : QStringLiteral("You have not passed this test."));
    QFont verdictFont = VerdictLine->font();
    verdictFont.setBold(true);
    VerdictLine->setFont(verdictFont);
    VerdictLine->show();

    ProgressTimer->stop();
    TimeTaken = TicksBetween(TimingStart, Clock.GetTickCount());
    // The last line counts the last question as the one on screen.
    ShowProgress(questionCount, correctCount, TimeTaken);
    RecordResult();
}

// The summary stays on screen whatever happens here; a result that cannot be saved is never
// dropped without the employee being told and offered another try.
void ExamWindow::RecordResult()
{
    const ExamData::TestRecord record = Result();
    for (;;) {
        try {
            ExamData::ResultsFile::AppendTestRecord(DataFolder, record);
            return;
        } catch (const ExamData::DataFileError &error) {
            if (!OfferAnotherTry(error))
                return;
        } catch (const std::bad_alloc &) {
            if (!OfferAnotherTry(ExamData::OutOfMemoryError(DataFolder, ExamData::ResultsFile::FileName)))
                return;
        }
    }
}

void ExamWindow::BankNotRead(const ExamData::DataFileError &error)
{
    UserMessages.Inform(
        QStringLiteral("The question bank could not be read, so the exam cannot start: %1.").arg(ErrorReason(error)));
}

bool ExamWindow::OfferAnotherTry(const ExamData::DataFileError &error)
{
    return UserMessages.Ask(QStringLiteral("Your result could not be saved: %1. Try again?").arg(ErrorReason(error)));
}

ExamData::TestRecord ExamWindow::Result() const
{
    ExamData::TestRecord record;
    record.EmployeeNumber = EmployeeNum->text().left(EmployeeNumberLength).toInt();
    record.FirstName = First->text().toStdString();
    record.LastName = Last->text().toStdString();
    record.FinishDate = Clock.TodayText().toStdString();
    record.TotalTime = TimeTaken;
    record.WrongQuestions = WrongPositions;
    return record;
}

// The window manager may close the window even without a close box: that is Stop on the sign-in
// screen and Exit on the summary, and it is refused while the questions run.
bool ExamWindow::MayClose() const
{
    return Shown == Screen::SignIn || Shown == Screen::Summary;
}

void ExamWindow::closeEvent(QCloseEvent *event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    ProgressTimer->stop();
    event->accept();
    emit Ended();
}

bool ExamWindow::PressComesTooSoon() const
{
    return ScreenChangedAt && Clock.PressTime() - *ScreenChangedAt < QApplication::doubleClickInterval();
}

// A press on Go that comes too soon never makes the button go down, so it never clicks.
bool ExamWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Go && IsPress(*event) && PressComesTooSoon())
        return true;
    return QWidget::eventFilter(watched, event);
}

void ExamWindow::keyPressEvent(QKeyEvent *event)
{
    if (!IsEnter(event->key())) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat() && !PressComesTooSoon())
        Go->click();
}
