/*
 * Drives the real exam window with mouse and key events and checks what the employee sees, what a
 * screen reader is told and what reaches the results file. The Exam fixture joins a data folder, a
 * fake clock, fake message boxes and the window; the caption of Go ("Go", "Accept", "Continue",
 * "Exit") tells the tests which screen is up. Two times are moved separately: advance() moves the
 * exam's time, and awaitPress() the time between presses, without which a press counts as the
 * second half of a double press. Failing files are made through the FileSteps hook, which outlives
 * the fixture and so is taken away after each test.
 */
#include "ExamWindow.h"
#include "ExamOnFolder.h"
#include "FakeClock.h"
#include "FakeMessages.h"
#include "FileSteps.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "TestFolder.h"
#include "Twips.h"
#include "WindowDrivers.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>

using ExamData::QuestionRecord;
using ExamData::TestRecord;

namespace {

// Three ways to press Go twice in quick succession. They reach the button as different events, so
// doublePressActsOnce tries each of them.
enum class Press { MouseDoubleClick, SpaceTwice, EnterTwice };

// Where the focus was before the keys of a question.
enum class Before { Nothing, FocusInAnswers, PressedElsewhere };

// Written out here in full, so a changed wording of what the employee reads makes the sign-in
// tests fail.
const QString NumberMessage = QStringLiteral("Please put in your 6 digit employee number.");
const QString NameMessage = QStringLiteral(
    "Please put in your first and last name (both fields may be no larger than 15 characters).");
// Takes the list just as the message shows it: characters in quotation marks, or codes such as
// U+0009 for those without a visible form, joined by commas.
QString unstorableMessage(const char *characters)
{
    return QStringLiteral("These characters of your name cannot be stored: %1. Please type the name "
                          "without them, for example with the plain letter instead.")
        .arg(QString::fromUtf8(characters));
}
constexpr QRgb LightBlue = qRgb(160, 208, 255);
constexpr QRgb CorrectGreen = qRgb(0, 192, 0);

// The right answer moves through the four options from question to question.
int correctAnswerAt(int position)
{
    // Question 1 has answer 0 right, question 4 answer 3, and question 5 answer 0 again. A new
    // question comes with answer 0 selected, so accepting at once is right for question 1 and
    // wrong for questions 2 to 4.
    return position % 4;
}

// Question k reads "Question k" and offers the answers "k.1" to "k.4".
std::vector<QuestionRecord> numberedBank(int count)
{
    std::vector<QuestionRecord> bank(static_cast<std::size_t>(count));
    for (int position = 0; position < count; ++position) {
        QuestionRecord &question = bank[static_cast<std::size_t>(position)];
        // position() reads the number back from this text, so the form "Question k" must stay as
        // it is.
        question.questionText = "Question " + std::to_string(position + 1);
        for (int answer = 0; answer < 4; ++answer)
            question.answerText[static_cast<std::size_t>(answer)] =
                std::to_string(position + 1) + "." + std::to_string(answer + 1);
        question.correctAnswer = static_cast<std::uint8_t>(correctAnswerAt(position));
    }
    return bank;
}

// Reads the colour set for the widget's background role, not what is painted; flatColouredButtons
// looks at the painted pixels.
QRgb background(const QWidget *widget)
{
    return widget->palette().color(widget->backgroundRole()).rgb();
}

QString localPercent(QString text)
{
    // The table writes percents with a point, while the window uses the system's decimal sign.
    return text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

// One exam window on a data folder of its own, with a clock and message boxes the test drives.
class Exam {
public:
    explicit Exam(int questions = 3)
    {
        // With 0 questions no bank file is made, which lets a test put its own in place. The
        // window reads the bank at the sign-in, so a test may also replace it after the fixture is
        // built.
        if (questions > 0)
            ExamData::QuestionBankFile::saveQuestionBank(folder(), numberedBank(questions));
        // Needed for the isVisible() checks: a child of a window that is not shown reports itself
        // as not visible.
        window.show();
    }

    ExamData::DataFolderPath folder() const { return directory.dataFolder(); }
    QString filePath(const char *name) const { return directory.filePath(QString::fromLatin1(name)); }

    // Controls are found by their object names, so renaming one in the window breaks these tests
    // even if nothing changes on screen.
    template <typename Control> Control *find(const QString &name)
    {
        return namedControl<Control>(window, name);
    }

    // The index is the number in the object name. Label0 carries the heading or the question,
    // Label1 and Label2 the score and the verdict at the end, and Label5 the progress line once
    // the exam runs.
    QLabel *label(int index) { return find<QLabel>(QStringLiteral("Label%1").arg(index)); }
    QRadioButton *answer(int index) { return find<QRadioButton>(QStringLiteral("Answer%1").arg(index)); }
    QLineEdit *box(const char *name) { return find<QLineEdit>(QString::fromLatin1(name)); }
    QPushButton *go() { return find<QPushButton>(QStringLiteral("Go")); }
    QPushButton *stopEnd() { return find<QPushButton>(QStringLiteral("StopEnd")); }
    QTimer *displayTime() { return find<QTimer>(QStringLiteral("DisplayTime")); }

    // A deliberate click, well after the one before.
    void click(QAbstractButton *button)
    {
        // Without this the window would take the click as the second half of a double press and
        // drop it. The exam's time does not move, so clicks add nothing to the totals the tests
        // expect.
        clock.awaitPress(QApplication::doubleClickInterval());
        // Radio buttons react only on their circle and caption, at the left.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    // The defaults make up a sign-in that is accepted, so a test gives just the values it is
    // about.
    void signIn(const QString &number = QStringLiteral("123456"),
                const QString &first = QStringLiteral("Ann"), const QString &last = QStringLiteral("Lee"))
    {
        type(box("EmployeeNum"), number);
        type(box("First"), first);
        type(box("Last"), last);
        click(go());
    }

    // Key by key, also characters outside Latin-1; a control character, which no key types into
    // a box, comes in as a paste would bring it.
    static void type(QLineEdit *box, const QString &text)
    {
        // Goes by whole characters and not by QChar, because an emoji takes two of those and must
        // arrive as one typed text.
        for (const char32_t character : text.toUcs4()) {
            const QString typed = QString::fromUcs4(&character, 1);
            if (QChar::isPrint(character))
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, typed, Qt::NoModifier);
            else
                box->insert(typed);
        }
    }

    // "Question 3" gives 2. It works while a question is shown: on "EXAM SUMMARY" there is no
    // number to read, toInt() gives 0 and the result is -1.
    int position() { return label(0)->text().mid(QStringLiteral("Question ").size()).toInt() - 1; }
    int correctAnswer() { return correctAnswerAt(position()); }

    // Selects the right or a wrong answer of the question on screen and accepts it.
    void choose(bool right)
    {
        // Read while the question is still on screen, as accepting it may bring the next one.
        // (correct + 1) % 4 is another of the four answers: 3 gives 0.
        const int correct = correctAnswer();
        click(answer(right ? correct : (correct + 1) % 4));
        click(go());
    }

    // Answers every question, one second each, wrongly at the given positions, with a pause of
    // half a minute on each Continue screen.
    void answerAll(int questions, const QList<int> &wrong)
    {
        for (int position = 0; position < questions; ++position) {
            clock.advance(1000);
            choose(!wrong.contains(position));
            // A wrong answer stops at the Continue screen and needs one more press of Go; a right
            // one goes straight on. The half minute must not count, so an exam of n questions
            // lasts n * 1000 ms.
            if (wrong.contains(position)) {
                clock.advance(30000);
                click(go());
            }
        }
    }

    // Emits the timer's own signal, so the progress line is renewed at once and not after half a
    // second of real time.
    void tick() { QMetaObject::invokeMethod(displayTime(), "timeout"); }

    std::vector<TestRecord> records() const
    {
        // Reads the file and not the window, so it shows what was really saved. A missing file and
        // one without records both come out as an empty list.
        const auto records = ExamData::ResultsFile::loadTestRecords(folder());
        return records ? records->records() : std::vector<TestRecord>{};
    }

    // The window's initializer uses the folder, the clock and the messages, so it has to stay the
    // last member; that also makes it the first to be destroyed.
    TestFolder directory;
    FakeClock clock;
    FakeMessages messages{false}; // a failed save is not retried unless a test says so
    ExamWindow window{examOnFolder(directory.dataFolder(), clock), clock, messages};
};

} // namespace

// Both enums are columns of test tables, and the tables hold their values as Qt meta types.
Q_DECLARE_METATYPE(Press)
Q_DECLARE_METATYPE(Before)

class ExamWindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void signInScreen();
    void layout_data();
    void layout();
    void signIn_data();
    void signIn();
    void questionScreenAfterSignIn();
    void progressLine_data();
    void progressLine();
    void lineFrozenOnContinue();
    void examRoad_data();
    void examRoad();
    void summary_data();
    void summary();
    void recordBytes();
    void stopWritesNothing();
    void windowManagerClose_data();
    void windowManagerClose();
    void unusableBank_data();
    void unusableBank();
    void resultCannotBeRecorded_data();
    void resultCannotBeRecorded();
    void resultNotSaved_data();
    void resultNotSaved();
    void doublePressActsOnce_data();
    void doublePressActsOnce();
    void enterPressesGo();
    void answersAreOneKeyboardStop_data();
    void answersAreOneKeyboardStop();
    void wrongAnswerIsSaid_data();
    void wrongAnswerIsSaid();
    void stopByEnter();
    void flatColouredButtons();
    void longTexts_data();
    void longTexts();
};

// Qt Test calls this after each test and each row, also when a failed check has left the test
// early. Without it a hook set for one row would make file steps fail in the next.
void ExamWindowTest::cleanup()
{
    ExamData::FileSteps::setHook({});
}

void ExamWindowTest::signInScreen()
{
    Exam exam;
    // Until the window is active, QApplication::focusWidget() gives no widget of it, and the
    // checks of focus and Tab below would fail.
    QVERIFY(QTest::qWaitForWindowActive(&exam.window));

    QCOMPARE(exam.window.windowTitle(), "Test");
    QAccessibleInterface *const accessible = QAccessible::queryAccessibleInterface(&exam.window);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), "Test");
    QCOMPARE(exam.window.size(), QSize(478, 212));
    // Equal limits make the size fixed, which the fixed places checked in layout() rely on.
    QCOMPARE(exam.window.minimumSize(), exam.window.maximumSize());
    const Qt::WindowFlags flags = exam.window.windowFlags();
    // The frame offers no button for closing or resizing, so the employee leaves by Stop or Exit.
    // windowManagerClose covers a close that is asked for in another way.
    QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint | Qt::WindowSystemMenuHint)));
    QCOMPARE(background(&exam.window), LightBlue);

    QCOMPARE(exam.label(0)->text(), "Welcome To The Pharmacology Exam");
    QCOMPARE(exam.label(0)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(exam.label(1)->text(), "Please enter your 6-digit Employee Number in the space provided, "
                                    "and then select the GO button.");
    QCOMPARE(exam.label(2)->text(),
             "If you do not wish to take the exam at this time, select the STOP button");
    QCOMPARE(exam.label(5)->text(), "Employee Last Name");
    QCOMPARE(exam.label(3)->font().family(), "Times New Roman");
    QCOMPARE(exam.label(3)->font().pointSize(), 12);
    QVERIFY(!exam.label(3)->autoFillBackground());

    QCOMPARE(exam.go()->text(), "Go");
    QCOMPARE(exam.stopEnd()->text(), "Stop");
    QCOMPARE(background(exam.go()), qRgb(0, 255, 0));
    QCOMPARE(background(exam.stopEnd()), qRgb(255, 0, 0));
    QCOMPARE(exam.go()->font().family(), "MS Sans Serif");
    QCOMPARE(exam.stopEnd()->font().pointSize(), 24);
    for (int index = 0; index < 4; ++index) {
        // The answers exist from the start and are merely hidden, with their colour already set.
        QVERIFY(!exam.answer(index)->isVisible());
        QCOMPARE(background(exam.answer(index)), LightBlue);
    }
    // The timer rests on this screen, as no exam time runs before the sign-in.
    QVERIFY(!exam.displayTime()->isActive());
    QCOMPARE(exam.displayTime()->interval(), 500);

    // The boxes stop the typing at these lengths, which is what the row "seventh digit not taken"
    // counts on.
    QCOMPARE(exam.box("EmployeeNum")->maxLength(), 6);
    QCOMPARE(exam.box("First")->maxLength(), 15);
    QCOMPARE(exam.box("Last")->maxLength(), 15);
    // The captions are labels of their own beside the boxes, so each box must carry its name
    // itself for a screen reader to say it.
    QCOMPARE(exam.box("EmployeeNum")->accessibleName(), "Employee Number");
    QCOMPARE(exam.box("First")->accessibleName(), "Employee First Name");
    QCOMPARE(exam.box("Last")->accessibleName(), "Employee Last Name");

    QCOMPARE(QApplication::focusWidget(), exam.box("EmployeeNum"));
    // The walk starts at the number box, which has the focus, and ends there again. So these five
    // are the whole round, and the hidden answers are no stops in it.
    const std::array<QWidget *, 5> tabOrder{exam.box("First"), exam.box("Last"), exam.go(), exam.stopEnd(),
                                            exam.box("EmployeeNum")};
    for (QWidget *const next : tabOrder) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

// The places are written in twips, a twentieth of a point, and Twips::rect turns them into the
// pixels that geometry() gives. They are those of the sign-in screen; Go gets another place once
// the questions begin.
void ExamWindowTest::layout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");

    QTest::newRow("Label0") << "Label0" << Twips::rect(120, 120, 6975, 615);
    QTest::newRow("Label1") << "Label1" << Twips::rect(120, 600, 6975, 735);
    QTest::newRow("Label2") << "Label2" << Twips::rect(120, 1320, 6975, 375);
    QTest::newRow("Label3") << "Label3" << Twips::rect(240, 2160, 1815, 375);
    QTest::newRow("Label4") << "Label4" << Twips::rect(0, 2520, 2055, 375);
    QTest::newRow("Label5") << "Label5" << Twips::rect(0, 2880, 4455, 375);
    QTest::newRow("EmployeeNum") << "EmployeeNum" << Twips::rect(2040, 2160, 2055, 285);
    QTest::newRow("First") << "First" << Twips::rect(2040, 2520, 2055, 285);
    QTest::newRow("Last") << "Last" << Twips::rect(2040, 2880, 2055, 285);
    QTest::newRow("Go") << "Go" << Twips::rect(4440, 2160, 1095, 975);
    QTest::newRow("StopEnd") << "StopEnd" << Twips::rect(5760, 2160, 1095, 975);
    QTest::newRow("Answer0") << "Answer0" << Twips::rect(0, 720, 7095, 495);
    QTest::newRow("Answer1") << "Answer1" << Twips::rect(0, 1200, 7095, 495);
    QTest::newRow("Answer2") << "Answer2" << Twips::rect(0, 1680, 7095, 495);
    // The row reaches from 0 to 7095 and so runs behind Go, which starts at 4440 at the same
    // height. longTexts checks that the caption ends left of Go.
    QTest::newRow("Answer3") << "Answer3" << Twips::rect(0, 2160, 7095, 495);
}

void ExamWindowTest::layout()
{
    QFETCH(QString, control);
    QFETCH(QRect, place);

    Exam exam;
    QCOMPARE(exam.find<QWidget>(control)->geometry(), place);
}

// A row with a message is a refusal and names the box to correct; a row without one is taken
// through a whole exam to see what is recorded.
void ExamWindowTest::signIn_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("message"); // empty when the sign-in succeeds
    QTest::addColumn<QString>("correct"); // the box that takes the focus after the message

    QTest::newRow("five digits") << "12345"
                                 << "Ann"
                                 << "Lee" << NumberMessage << "EmployeeNum";
    QTest::newRow("empty number") << ""
                                  << "Ann"
                                  << "Lee" << NumberMessage << "EmployeeNum";
    QTest::newRow("letter inside") << "12a456"
                                   << "Ann"
                                   << "Lee" << NumberMessage << "EmployeeNum";
    QTest::newRow("blank inside") << "12 456"
                                  << "Ann"
                                  << "Lee" << NumberMessage << "EmployeeNum";
    // Unicode counts these as digits too, so a test by QChar::isDigit() would accept them. Only 0
    // to 9 may pass.
    QTest::newRow("digits of another script") << QString::fromUtf8("١٢٣٤٥٦") << "Ann"
                                              << "Lee" << NumberMessage << "EmployeeNum";
    QTest::newRow("wrong number and empty names") << "12a"
                                                  << ""
                                                  << "" << NumberMessage << "EmployeeNum";
    QTest::newRow("empty first name") << "123456"
                                      << ""
                                      << "Lee" << NameMessage << "First";
    QTest::newRow("empty last name") << "123456"
                                     << "Ann"
                                     << "" << NameMessage << "Last";
    QTest::newRow("both names empty") << "123456"
                                      << ""
                                      << "" << NameMessage << "First";
    // The ř of the last name cannot be stored either, but the message names only the first name's
    // character, since that box is corrected first.
    QTest::newRow("letters of another code page")
        << "123456" << QString::fromUtf8("Łukasz") << QString::fromUtf8("Dvořák") << unstorableMessage("“Ł”")
        << "First";
    // Five characters, but three different ones: they are listed in the order in which they first
    // appear.
    QTest::newRow("each character once, in order")
        << "123456"
        << "Ann" << QString::fromUtf8("→ř≥ř→") << unstorableMessage("“→”, “ř”, “≥”") << "Last";
    QTest::newRow("emoji") << "123456" << QString::fromUtf8("Ann😀") << "Lee" << unstorableMessage("“😀”")
                           << "First";
    // A control character has nothing to show between quotation marks, so the message gives its
    // code.
    QTest::newRow("tab") << "123456"
                         << "Ann"
                         << "Le\te" << unstorableMessage("U+0009") << "Last";
    QTest::newRow("controls") << "123456" << QString::fromUtf8("A\x01\x07\x1b\x7f\u0081n") << "Lee"
                              << unstorableMessage("U+0001, U+0007, U+001B, U+007F, U+0081") << "First";
    // Six zeros are a number of the right form and are recorded as 0.
    QTest::newRow("all zeros") << "000000"
                               << "Ann"
                               << "Lee" << QString() << QString();
    QTest::newRow("single blank first name") << "123456"
                                             << " "
                                             << "Lee" << QString() << QString();
    QTest::newRow("seventh digit not taken") << "1234567"
                                             << "Ann"
                                             << "Lee" << QString() << QString();
    // Both names have 15 characters, the most the boxes take, and must reach the record uncut.
    QTest::newRow("longest names") << "654321"
                                   << "Maximilianussss"
                                   << "Oberhuber-Lange" << QString() << QString();
    // Š and € can be stored and ť cannot, so the message must not blame each accented letter.
    QTest::newRow("one letter outside among letters inside")
        << "123456" << QString::fromUtf8("Zoë") << QString::fromUtf8("Šťa€") << unstorableMessage("“ť”")
        << "Last";
    QTest::newRow("accents the code page holds")
        << "123456" << QString::fromUtf8("Zoë") << QString::fromUtf8("Œuvre-Šmíd") << QString() << QString();
}

void ExamWindowTest::signIn()
{
    QFETCH(QString, number);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, message);
    QFETCH(QString, correct);

    Exam exam;
    QVERIFY(QTest::qWaitForWindowActive(&exam.window));
    exam.signIn(number, first, last);

    if (!message.isEmpty()) {
        QCOMPARE(exam.messages.informed, QStringList{message});
        QLineEdit *const box = exam.box(qPrintable(correct));
        QCOMPARE(QApplication::focusWidget(), box);
        // The whole text is selected, so the next key typed replaces it.
        QCOMPARE(box->selectedText(), box->text());
        QCOMPARE(exam.go()->text(), "Go");
        QCOMPARE(exam.box("EmployeeNum")->text(), number);
        QCOMPARE(exam.box("First")->text(), first);
        QVERIFY(exam.box("EmployeeNum")->isVisible());
        QVERIFY(exam.stopEnd()->isVisible());
        QVERIFY(!exam.answer(0)->isVisible());
        QVERIFY(!exam.displayTime()->isActive());
        return;
    }
    QVERIFY(exam.messages.informed.isEmpty());
    QCOMPARE(exam.go()->text(), "Accept");
    // The sign-in's input reaches the file together with the result, so the exam has to be
    // finished before the record can be compared.
    exam.answerAll(3, {});
    QCOMPARE(exam.records().size(), 1u);
    const TestRecord record = exam.records().front();
    // The box drops the seventh digit, so "1234567" is recorded as 123456.
    QCOMPARE(record.employeeNumber, number.left(6).toInt());
    QCOMPARE(QString::fromStdString(record.firstName), first);
    QCOMPARE(QString::fromStdString(record.lastName), last);
}

void ExamWindowTest::questionScreenAfterSignIn()
{
    Exam exam;
    exam.signIn();

    QCOMPARE(exam.go()->text(), "Accept");
    // Go gets wider and flatter here than on the sign-in screen, where layout() checks it.
    QCOMPARE(exam.go()->geometry(), QRect(296, 144, 161, 41));
    for (int index = 0; index < 4; ++index) {
        QVERIFY(exam.answer(index)->isVisible());
        // Answer 1 is selected from the beginning, so Accept has an answer to judge at any time.
        QCOMPARE(exam.answer(index)->isChecked(), index == 0);
        QCOMPARE(exam.answer(index)->text(), QStringLiteral("1.%1").arg(index + 1));
        QVERIFY(!exam.label(index + 1)->isVisible());
    }
    for (const char *box : {"EmployeeNum", "First", "Last"})
        QVERIFY(!exam.box(box)->isVisible());
    QVERIFY(!exam.stopEnd()->isVisible());
    QCOMPARE(exam.label(0)->text(), "Question 1");
    QCOMPARE(exam.label(0)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(exam.label(5)->geometry(), QRect(0, 192, 473, 25));
    QVERIFY(exam.displayTime()->isActive());

    // The label keeps its sign-in caption until the timer first fires; the tick below puts the
    // progress line in its place.
    QCOMPARE(exam.label(5)->text(), "Employee Last Name");
    exam.tick();
    QCOMPARE(exam.label(5)->text(), "Question 1 of 3: 0 answered correctly. - 0:00");
    // The sign-in input stays for the record.
    QCOMPARE(exam.box("EmployeeNum")->text(), "123456");
}

// The time is cut down to whole seconds and not rounded: 65400 ms are 1:05 and 999 ms are 0:00.
// Minutes are not carried over into hours, so 4500000 ms read 75:00.
void ExamWindowTest::progressLine_data()
{
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<QString>("time");

    QTest::newRow("65.4 s") << 65400 << "1:05";
    QTest::newRow("9 s") << 9000 << "0:09";
    QTest::newRow("just under a second") << 999 << "0:00";
    QTest::newRow("10 min") << 600000 << "10:00";
    QTest::newRow("75 min, not capped") << 4500000 << "75:00";
}

void ExamWindowTest::progressLine()
{
    QFETCH(int, elapsed);
    QFETCH(QString, time);

    Exam exam;
    exam.signIn();
    exam.clock.advance(elapsed);
    exam.tick();
    QCOMPARE(exam.label(5)->text(), "Question 1 of 3: 0 answered correctly. - " + time);
}

void ExamWindowTest::lineFrozenOnContinue()
{
    // Four questions leave one after the second wrong answer, so the line can be seen both on a
    // Continue screen and on the question after it.
    Exam exam(4);
    exam.signIn();
    exam.choose(false);
    exam.click(exam.go());
    exam.choose(true);
    exam.clock.advance(65000);
    exam.choose(false);
    // No tick was sent, so the window must have written the line itself when the answer was
    // accepted. Question 3 is not yet counted: the 1 is question 2.
    QCOMPARE(exam.label(5)->text(), "Question 3 of 4: 1 answered correctly. - 1:05");

    exam.click(exam.go());
    exam.tick();
    QCOMPARE(exam.label(5)->text(), "Question 4 of 4: 1 answered correctly. - 1:05");
}

// The middle and last rows put the edge 12 seconds after the start. The first answer comes at 10
// seconds and the second at 15, so the counter crosses it during question 2.
void ExamWindowTest::examRoad_data()
{
    QTest::addColumn<int>("startTick");

    QTest::newRow("tick counter at 0") << 0;
    QTest::newRow("counter turns negative during the exam")
        << std::numeric_limits<std::int32_t>::max() - 12000;
    QTest::newRow("counter wraps to 0 during the exam") << -12000;
}

// A right answer, a wrong one with half a minute on the Continue screen, and a right one.
void ExamWindowTest::examRoad()
{
    QFETCH(int, startTick);

    Exam exam;
    // Set before the sign-in, because the exam's time is measured from there.
    exam.clock.now = startTick;
    exam.signIn();

    exam.clock.advance(10000);
    exam.choose(true);
    QCOMPARE(exam.label(0)->text(), "Question 2");
    QVERIFY(exam.answer(0)->isChecked());
    exam.tick();
    QCOMPARE(exam.label(5)->text(), "Question 2 of 3: 1 answered correctly. - 0:10");

    exam.clock.advance(5000);
    const int correct = exam.correctAnswer();
    exam.choose(false);
    QCOMPARE(exam.go()->text(), "Continue");
    QCOMPARE(background(exam.answer(correct)), CorrectGreen);
    // Told by more than colour, without a change of its caption.
    const QString caption = exam.answer(correct)->text();
    QVERIFY(exam.answer(correct)->font().bold());
    QCOMPARE(exam.answer(correct)->accessibleDescription(), "The correct answer");
    QCOMPARE(exam.answer(correct)->text(), caption);
    QVERIFY(!exam.answer((correct + 1) % 4)->font().bold());
    QVERIFY(exam.answer((correct + 1) % 4)->accessibleDescription().isEmpty());
    // The employee's own choice stays selected beside the marked one, so both can be compared.
    QVERIFY(exam.answer((correct + 1) % 4)->isChecked());
    QVERIFY(!exam.displayTime()->isActive());
    // 10000 + 5000 ms, shown though the timer has stopped and no tick was sent.
    QCOMPARE(exam.label(5)->text(), "Question 2 of 3: 1 answered correctly. - 0:15");

    exam.clock.advance(30000);
    exam.click(exam.go());
    QCOMPARE(exam.go()->text(), "Accept");
    QVERIFY(exam.displayTime()->isActive());
    // The same four buttons serve the next question, so the colour, the bold type and the
    // description must be taken back.
    QCOMPARE(background(exam.answer(correct)), LightBlue);
    QVERIFY(!exam.answer(correct)->font().bold());
    QVERIFY(exam.answer(correct)->accessibleDescription().isEmpty());
    QCOMPARE(exam.label(0)->text(), "Question 3");
    QVERIFY(exam.answer(0)->isChecked());

    exam.clock.advance(5000);
    exam.tick();
    QCOMPARE(exam.label(5)->text(), "Question 3 of 3: 1 answered correctly. - 0:20");
    exam.choose(true);

    QCOMPARE(exam.go()->text(), "Exit");
    QCOMPARE(exam.label(5)->text(), "Question 3 of 3: 2 answered correctly. - 0:20");
    // The record is there as soon as the summary shows, before Exit is pressed. Its time is 10000
    // + 5000 + 5000 = 20000 ms, without the 30000 on the Continue screen.
    QCOMPARE(exam.records().size(), 1u);
    QCOMPARE(exam.records().front().totalTime, 20000);
    QCOMPARE(exam.records().front().wrongQuestions, std::vector<std::int16_t>{1});
}

// The percents have 15 significant digits at most, so 5 of 7 reads 71.4285714285714. The mark must
// be passed and not just reached: 70 fails.
void ExamWindowTest::summary_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<QList<int>>("wrong");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<bool>("passed");

    QTest::newRow("7 of 10 is exactly 70, not passed") << 10 << QList<int>{0, 4, 9} << "70" << false;
    QTest::newRow("8 of 10") << 10 << QList<int>{2, 3} << "80" << true;
    QTest::newRow("5 of 7") << 7 << QList<int>{1, 6} << "71.4285714285714" << true;
    QTest::newRow("2 of 3") << 3 << QList<int>{1} << "66.6666666666667" << false;
    QTest::newRow("all right") << 4 << QList<int>{} << "100" << true;
    // The last wrong answer still shows its correct one first, so the summary comes only after
    // another press of Go.
    QTest::newRow("all wrong, the last too") << 3 << QList<int>{0, 1, 2} << "0" << false;
    QTest::newRow("a single question") << 1 << QList<int>{} << "100" << true;
}

void ExamWindowTest::summary()
{
    QFETCH(int, questions);
    QFETCH(QList<int>, wrong);
    QFETCH(QString, percent);
    QFETCH(bool, passed);

    Exam exam(questions);
    exam.signIn();
    exam.answerAll(questions, wrong);

    QCOMPARE(exam.label(0)->text(), "EXAM SUMMARY");
    QCOMPARE(exam.go()->text(), "Exit");
    for (int index = 0; index < 4; ++index)
        QVERIFY(!exam.answer(index)->isVisible());
    QVERIFY(exam.label(1)->isVisible());
    QCOMPARE(exam.label(1)->text(), QStringLiteral("Of the %1 questions you have answered, %2% were "
                                                   "answered correctly.")
                                        .arg(questions)
                                        .arg(localPercent(percent)));
    QVERIFY(exam.label(2)->isVisible());
    QVERIFY(exam.label(2)->font().bold());
    QCOMPARE(exam.label(2)->text(), passed ? "You have passed this test." : "You have not passed this test.");
    QVERIFY(!exam.label(3)->isVisible());
    QVERIFY(!exam.label(4)->isVisible());
    QVERIFY(!exam.displayTime()->isActive());
    const int seconds = questions; // one second per answer; the pauses do not count
    // %1 stands twice and one arg() fills both places. The seconds are padded to two digits: an
    // exam of 7 questions ends at 0:07.
    QCOMPARE(exam.label(5)->text(), QStringLiteral("Question %1 of %1: %2 answered correctly. - 0:%3")
                                        .arg(questions)
                                        .arg(questions - wrong.size())
                                        .arg(seconds, 2, 10, QLatin1Char('0')));
    const QLabel *const progressLine = exam.label(5);
    // The line must fit the label's width, or its end with the time would be cut off.
    QVERIFY(progressLine->fontMetrics().horizontalAdvance(progressLine->text()) <= progressLine->width());

    QCOMPARE(exam.records().size(), 1u);
    const TestRecord record = exam.records().front();
    QCOMPARE(record.totalTime, seconds * 1000);
    QCOMPARE(record.wrongQuestions, std::vector<std::int16_t>(wrong.begin(), wrong.end()));
    QCOMPARE(record.finishDate, "3/4/2024");
}

// Compares the whole file with fixed bytes. Reading it back through ResultsFile would not notice a
// change of the format made in the writer and the reader alike.
void ExamWindowTest::recordBytes()
{
    Exam exam(2);
    exam.signIn(QStringLiteral("000123"));
    // 700000 + 54321 = 754321 ms is the exam time of this record; the 30000 ms before Continue is
    // pressed are left out.
    exam.clock.advance(700000);
    exam.choose(true);
    exam.clock.advance(54321);
    exam.choose(false);
    exam.clock.advance(30000);
    exam.click(exam.go());

    QCOMPARE(exam.go()->text(), "Exit");
    QFile file(exam.filePath(ExamData::ResultsFile::FileName));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = QByteArray::fromHex("0100"
                                                    "7b000000"
                                                    "416e6e00"
                                                    "4c656500"
                                                    "332f342f3230323400"
                                                    "91820b00"
                                                    "0100"
                                                    "0100");
    // Compared as hex text, so a failure shows the bytes in a readable form.
    QCOMPARE(file.readAll().toHex(' '), expected.toHex(' '));
    file.close();

    QSignalSpy ended(&exam.window, &ExamWindow::ended);
    exam.click(exam.go());
    QCOMPARE(ended.size(), 1);
    QVERIFY(!exam.window.isVisible());
}

void ExamWindowTest::stopWritesNothing()
{
    Exam exam;
    QSignalSpy ended(&exam.window, &ExamWindow::ended);
    Exam::type(exam.box("EmployeeNum"), QStringLiteral("123456"));
    exam.click(exam.stopEnd());

    QCOMPARE(ended.size(), 1);
    QVERIFY(!exam.window.isVisible());
    QVERIFY(exam.messages.informed.isEmpty());
    // Looks for the file itself, because records() gives an empty list both for a missing file and
    // for one without records.
    QVERIFY(!QFile::exists(exam.filePath(ExamData::ResultsFile::FileName)));
}

void ExamWindowTest::windowManagerClose_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("closes");

    QTest::newRow("sign-in: as Stop") << "sign-in" << true;
    QTest::newRow("question: refused") << "question" << false;
    QTest::newRow("correct answer shown: refused") << "continue" << false;
    QTest::newRow("summary: as Exit") << "summary" << true;
}

void ExamWindowTest::windowManagerClose()
{
    QFETCH(QString, screen);
    QFETCH(bool, closes);

    // The fixture stands on the sign-in screen; the steps below take it to the screen the row
    // names. A wrong first answer leads to "continue", and three right ones to "summary".
    Exam exam;
    if (screen != QLatin1String("sign-in"))
        exam.signIn();
    if (screen == QLatin1String("continue"))
        exam.choose(false);
    if (screen == QLatin1String("summary"))
        exam.answerAll(3, {});
    // Kept from before the close, to show afterwards that a refused close changed neither the
    // screen nor the timer.
    const QString state = exam.go()->text();
    const bool timerWasOn = exam.displayTime()->isActive();
    QSignalSpy ended(&exam.window, &ExamWindow::ended);

    QCOMPARE(exam.window.close(), closes);

    QCOMPARE(ended.size(), closes ? 1 : 0);
    QCOMPARE(exam.window.isVisible(), !closes);
    QCOMPARE(exam.go()->text(), state);
    // The timer runs on the question screen alone among these four, and the close is refused
    // there, so it must go on running.
    QCOMPARE(exam.displayTime()->isActive(), timerWasOn && !closes);
    // The result was saved when the summary appeared; closing that screen must not add a second
    // record.
    const std::size_t records = screen == QLatin1String("summary") ? 1 : 0;
    QCOMPARE(exam.records().size(), records);
}

void ExamWindowTest::unusableBank_data()
{
    QTest::addColumn<QByteArray>("bank"); // null: no file; "dir": a folder in the file's place
    QTest::addColumn<QString>("problem");

    // One question without its correct answer, which the rows add as the byte after it.
    const QByteArray question = QByteArray::fromHex("0100"
                                                    "61"
                                                    "0100"
                                                    "62"
                                                    "0100"
                                                    "63"
                                                    "0100"
                                                    "64"
                                                    "0100"
                                                    "65");
    QTest::newRow("no file") << QByteArray() << "The question bank holds no questions";
    QTest::newRow("no questions") << QByteArray::fromHex("0000") << "The question bank holds no questions";
    QTest::newRow("fewer records than counted")
        << QByteArray::fromHex("0200") + question + '\x01' << "The question bank could not be read";
    QTest::newRow("text past the end")
        << QByteArray::fromHex("01001000616263") << "The question bank could not be read";
    QTest::newRow("negative count") << QByteArray::fromHex("ffff") << "The question bank could not be read";
    QTest::newRow("unreadable") << QByteArray("dir") << "The question bank could not be read";
    // 3 is the last answer there is and 4 the first beyond it, so question 1 passes and the
    // refusal must name question 2.
    QTest::newRow("correct answer outside the four")
        << QByteArray::fromHex("0200") + question + '\x03' + question + '\x04'
        << "Question 2 of the question bank has no valid "
           "correct answer";
}

// The sign-in is refused with the reason, and works once the bank is mended.
void ExamWindowTest::unusableBank()
{
    QFETCH(QByteArray, bank);
    QFETCH(QString, problem);

    Exam exam(0);
    const QString path = exam.filePath(ExamData::QuestionBankFile::FileName);
    // A folder in the file's place cannot be read as a file, whatever rights the user has.
    if (bank == "dir") {
        QVERIFY(QDir().mkdir(path));
    } else if (!bank.isNull()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bank);
    }
    exam.signIn();

    QCOMPARE(exam.messages.informed.size(), 1);
    // Only the beginning is compared, as the rest of the message may hold the folder, which
    // differs from run to run.
    QVERIFY2(exam.messages.informed.front().startsWith(problem), qPrintable(exam.messages.informed.front()));
    QCOMPARE(exam.go()->text(), "Go");
    QVERIFY(exam.box("Last")->isVisible());
    // What was typed must survive the refusal, since the second press of Go below signs in with
    // it.
    QCOMPARE(exam.box("Last")->text(), "Lee");
    QVERIFY(!exam.displayTime()->isActive());

    if (bank == "dir")
        QVERIFY(QDir(path).removeRecursively());
    // The folder put in the file's place has to be gone by now, or the new bank could not be saved
    // under that name.
    ExamData::QuestionBankFile::saveQuestionBank(exam.folder(), numberedBank(2));
    exam.click(exam.go());
    QCOMPARE(exam.go()->text(), "Accept");
    // Still the one message of the first try: the second sign-in went through in silence.
    QCOMPARE(exam.messages.informed.size(), 1);
}

void ExamWindowTest::resultCannotBeRecorded_data()
{
    QTest::addColumn<bool>("resultsPresent");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("refused"); // the file or folder named as refusing

    // Without a results file a new one would have to be made, so it is the folder that refuses and
    // that the message must name.
    QTest::newRow("folder takes no new file") << false << EACCES << "";
    QTest::newRow("results file not writable") << true << EACCES << "teststaken.dat";
    QTest::newRow("read-only file system") << true << EROFS << "teststaken.dat";
}

// After the checks of number and names, a sign-in whose result could not be recorded is refused
// with the reason and the folder, before any question; once access is given, Go starts the exam.
void ExamWindowTest::resultCannotBeRecorded()
{
    QFETCH(bool, resultsPresent);
    QFETCH(int, error);
    QFETCH(QString, refused);

    Exam exam;
    if (resultsPresent)
        ExamData::ResultsFile::appendTestRecord(exam.folder(), TestRecord{1, "A", "B", "1/1/2024", 1000, {}});
    const std::string refusedPath = refused.isEmpty()
                                        ? exam.directory.nativePath()
                                        : exam.directory.nativeFilePath(QStringLiteral("teststaken.dat"));
    // The hook answers with the error a step is to fail with, and with 0 to let it go on. It fails
    // just the opening of this one path, so the bank stays readable. The values are captured by
    // copy and do not depend on the test's variables.
    ExamData::FileSteps::setHook(
        [refusedPath, error](ExamData::FileSteps::Step step, const std::string &path) {
            return step == ExamData::FileSteps::Step::Open && path == refusedPath ? error : 0;
        });
    // A wrong number comes first, to show that its own message is given and not the one about
    // saving. The second sign-in has a good number and meets the refused file.
    exam.signIn(QStringLiteral("12a456"));
    exam.box("EmployeeNum")->clear();
    exam.signIn();

    QCOMPARE(exam.messages.informed.size(), 2);
    QCOMPARE(exam.messages.informed.front(), NumberMessage);
    const QString message = exam.messages.informed.back();
    QVERIFY2(
        message.startsWith(QStringLiteral("The exam cannot start, because your result could not be saved: "))
            && message.contains(QString::fromStdString(refusedPath))
            && message.contains(QString::fromLocal8Bit(std::strerror(error)))
            && message.contains(QStringLiteral("kept in the folder %1;").arg(exam.directory.path()))
            && message.contains(QStringLiteral("administrator can give you access")),
        qPrintable(message));
    QCOMPARE(exam.go()->text(), "Go");
    QVERIFY(exam.box("Last")->isVisible());
    QVERIFY(!exam.displayTime()->isActive());

    // Stands for the administrator giving access. Go is then pressed without typing anything
    // again, and no third message may appear.
    ExamData::FileSteps::setHook({});
    exam.click(exam.go());
    QCOMPARE(exam.go()->text(), "Accept");
    QCOMPARE(exam.messages.informed.size(), 2);
}

// Each failed save asks once, so there are as many answers as questions expected: two failures
// take Yes twice, and the third try saves.
void ExamWindowTest::resultNotSaved_data()
{
    QTest::addColumn<int>("failures"); // failed opens of the results file; -1: every one
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("saved");

    QTest::newRow("Yes, then saved") << 1 << QList<bool>{true} << true;
    QTest::newRow("Yes twice, then saved") << 2 << QList<bool>{true, true} << true;
    QTest::newRow("No: the summary stays") << -1 << QList<bool>{false} << false;
    QTest::newRow("Yes, then No") << -1 << QList<bool>{true, false} << false;
}

void ExamWindowTest::resultNotSaved()
{
    QFETCH(int, failures);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, saved);

    Exam exam;
    exam.messages.answers = answers;
    // The count is shared through a pointer, so that all copies of the hook count down together.
    auto remaining = std::make_shared<int>(failures);
    exam.signIn();
    // Set after the sign-in, which itself tries whether a result could be recorded: an earlier
    // hook would refuse the exam before its first question.
    ExamData::FileSteps::setHook([remaining](ExamData::FileSteps::Step step, const std::string &path) {
        const bool resultsFile = QString::fromStdString(path).endsWith(ExamData::ResultsFile::FileName);
        if (step != ExamData::FileSteps::Step::Open || !resultsFile || *remaining == 0)
            return 0;
        // From 2 the count reaches 0 after two failures and the third open succeeds. From -1 it
        // moves away from 0, so the failing goes on.
        --*remaining;
        return ENOSPC;
    });
    exam.answerAll(3, {1});
    // Taken away before the records are read back, so that a made failure cannot pass for a
    // missing record.
    ExamData::FileSteps::setHook({});

    // One question for each failed save: none after the save has worked, and none after No.
    QCOMPARE(exam.messages.asked.size(), answers.size());
    for (const QString &question : exam.messages.asked) {
        QVERIFY2(question.startsWith("Your result could not be saved: ") && question.endsWith(". Try again?")
                     && question.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(question));
    }
    QCOMPARE(exam.label(0)->text(), "EXAM SUMMARY");
    QCOMPARE(exam.go()->text(), "Exit");
    QCOMPARE(exam.records().size(), saved ? 1u : 0u);
    if (saved)
        QCOMPARE(exam.records().front().wrongQuestions, std::vector<std::int16_t>{1});

    QSignalSpy ended(&exam.window, &ExamWindow::ended);
    // Exit must end the exam even when the result was not saved.
    exam.click(exam.go());
    QCOMPARE(ended.size(), 1);
}

void ExamWindowTest::doublePressActsOnce_data()
{
    QTest::addColumn<Press>("press");

    QTest::newRow("double click") << Press::MouseDoubleClick;
    QTest::newRow("Space twice") << Press::SpaceTwice;
    QTest::newRow("Enter twice") << Press::EnterTwice;
}

// The second half of a quick double press meets a screen the employee has not seen yet: it must
// neither answer the first question after the sign-in nor the next question after an Accept.
void ExamWindowTest::doublePressActsOnce()
{
    QFETCH(Press, press);

    Exam exam;
    QVERIFY(QTest::qWaitForWindowActive(&exam.window));
    const auto pressTwice = [&exam, press] {
        // The wait stands once before the pair and not between its halves, so the second press
        // falls within the double-click interval.
        exam.clock.awaitPress(QApplication::doubleClickInterval());
        QPushButton *const go = exam.go();
        go->setFocus();
        switch (press) {
        case Press::MouseDoubleClick: {
            // What the system sends for a double click.
            const QPoint at(8, go->height() / 2);
            QTest::mouseClick(go, Qt::LeftButton, {}, at);
            QTest::mouseDClick(go, Qt::LeftButton, {}, at);
            QTest::mouseRelease(go, Qt::LeftButton, {}, at);
            break;
        }
        case Press::SpaceTwice:
            QTest::keyClick(go, Qt::Key_Space);
            QTest::keyClick(go, Qt::Key_Space);
            break;
        case Press::EnterTwice:
            QTest::keyClick(go, Qt::Key_Return);
            QTest::keyClick(go, Qt::Key_Return);
            break;
        }
    };
    Exam::type(exam.box("EmployeeNum"), QStringLiteral("123456"));
    Exam::type(exam.box("First"), QStringLiteral("Ann"));
    Exam::type(exam.box("Last"), QStringLiteral("Lee"));

    pressTwice();
    QCOMPARE(exam.go()->text(), "Accept");
    QCOMPARE(exam.label(0)->text(), "Question 1");
    QVERIFY(exam.answer(0)->isChecked());

    exam.click(exam.answer(correctAnswerAt(0)));
    // If the second press counted, it would accept answer 1 of question 2, which is wrong, and Go
    // would read "Continue".
    pressTwice();
    QCOMPARE(exam.label(0)->text(), "Question 2");
    QCOMPARE(exam.go()->text(), "Accept");
    QVERIFY(exam.answer(0)->isChecked());

    // A press after the double-click interval acts as always: answer 1 is wrong for question 2.
    exam.click(exam.go());
    QCOMPARE(exam.go()->text(), "Continue");
    // Here the first press leaves the Continue screen, and the second must not accept the
    // preselected answer of question 3.
    pressTwice();
    QCOMPARE(exam.label(0)->text(), "Question 3");
    QCOMPARE(exam.go()->text(), "Accept");
    QVERIFY(exam.records().empty());
}

// Enter in a text box, on an answer or on Go itself acts as Go in every state; on Stop it stops.
void ExamWindowTest::enterPressesGo()
{
    Exam exam(2);
    QVERIFY(QTest::qWaitForWindowActive(&exam.window));
    const auto enter = [&exam](QWidget *on) {
        // Enter is held to the same interval as the mouse, so it has to pass before the next key
        // is taken.
        exam.clock.awaitPress(QApplication::doubleClickInterval());
        on->setFocus();
        QTest::keyClick(on, Qt::Key_Return);
    };

    // The boxes are still empty, so the message about the number shows that Enter really did what
    // Go does.
    enter(exam.box("EmployeeNum"));
    QCOMPARE(exam.messages.informed, QStringList{NumberMessage});
    Exam::type(exam.box("EmployeeNum"), QStringLiteral("123456"));
    Exam::type(exam.box("First"), QStringLiteral("Ann"));
    Exam::type(exam.box("Last"), QStringLiteral("Lee"));
    enter(exam.box("Last"));
    QCOMPARE(exam.go()->text(), "Accept");

    // Answer 2 is wrong for question 1, which brings up the Continue screen as one more state to
    // try Enter in.
    exam.click(exam.answer(1));
    enter(exam.answer(1));
    QCOMPARE(exam.go()->text(), "Continue");
    enter(exam.go());
    QCOMPARE(exam.label(0)->text(), "Question 2");
    exam.click(exam.answer(correctAnswerAt(1)));
    exam.clock.awaitPress(QApplication::doubleClickInterval());
    // The Enter of the number pad is a key of its own in Qt, apart from Return, and must act
    // alike.
    QTest::keyClick(exam.answer(correctAnswerAt(1)), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(exam.go()->text(), "Exit");
    QCOMPARE(exam.records().size(), 1u);

    QSignalSpy ended(&exam.window, &ExamWindow::ended);
    enter(exam.go());
    QCOMPARE(ended.size(), 1);
}

void ExamWindowTest::answersAreOneKeyboardStop_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("selected");

    const int back = Qt::Key_Backtab;
    const int down = Qt::Key_Down;
    const int up = Qt::Key_Up;
    QTest::newRow("first question, Shift+Tab from Accept") << Before::Nothing << QList<int>{back, down} << 1;
    QTest::newRow("first question, Tab from Accept") << Before::Nothing << QList<int>{Qt::Key_Tab} << 0;
    QTest::newRow("Shift+Tab from Accept") << Before::FocusInAnswers << QList<int>{back} << 0;
    QTest::newRow("Tab from Accept") << Before::FocusInAnswers << QList<int>{Qt::Key_Tab} << 0;
    // Shift+Tab enters at answer 1; down, down, up, down then go through 2, 3 and 2 to answer 3,
    // which has index 2.
    QTest::newRow("arrows move the selection")
        << Before::FocusInAnswers << QList<int>{back, down, down, up, down} << 2;
    // Three steps down reach the last answer and the fourth stays there: the arrows do not go
    // round to the first.
    QTest::newRow("the last answer stays the last")
        << Before::FocusInAnswers << QList<int>{back, down, down, down, down} << 3;
    QTest::newRow("the first answer stays the first")
        << Before::FocusInAnswers << QList<int>{Qt::Key_Tab, up} << 0;
    QTest::newRow("an answer pressed and let go elsewhere")
        << Before::PressedElsewhere << QList<int>{back, down} << 1;
}

// The four answers are one stop of Tab, at the selected answer, wherever the focus was before;
// the arrows move the selection with the focus, and Accept judges it.
void ExamWindowTest::answersAreOneKeyboardStop()
{
    QFETCH(Before, before);
    QFETCH(QList<int>, keys);
    QFETCH(int, selected);

    Exam exam;
    QVERIFY(QTest::qWaitForWindowActive(&exam.window));
    exam.signIn();
    // The other two cases go on to question 3 first, so the focus has already been among the
    // answers and moved with the selection. Nothing stays on question 1.
    if (before != Before::Nothing) {
        // Question 1 answered right from answer 1 with Enter: the focus stays in the answers.
        exam.answer(0)->setFocus();
        exam.clock.awaitPress(QApplication::doubleClickInterval());
        QTest::keyClick(exam.answer(0), Qt::Key_Return);
        QCOMPARE(exam.label(0)->text(), "Question 2");
        QCOMPARE(QApplication::focusWidget(), exam.answer(0));
        // Question 2 answered right from answer 2: the next question selects answer 1, and the
        // focus moves with the selection.
        exam.click(exam.answer(3));
        exam.click(exam.answer(1));
        exam.clock.awaitPress(QApplication::doubleClickInterval());
        QTest::keyClick(exam.answer(1), Qt::Key_Return);
        QCOMPARE(exam.label(0)->text(), "Question 3");
        QCOMPARE(QApplication::focusWidget(), exam.answer(0));
    }
    if (before == Before::PressedElsewhere) {
        // The mouse goes down on answer 3 and comes up outside it: nothing is selected.
        QTest::mousePress(exam.answer(2), Qt::LeftButton, {}, QPoint(8, exam.answer(2)->height() / 2));
        QTest::mouseRelease(exam.answer(2), Qt::LeftButton, {}, QPoint(-20, -20));
        // Answer 1 is still the selected one, so Tab has to enter there and not at the answer that
        // was pressed.
        QVERIFY(exam.answer(0)->isChecked());
    }
    // Each walk starts from Accept, whatever came before.
    exam.go()->setFocus();

    for (const int key : keys) {
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift held down.
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
        auto *const focused = qobject_cast<QRadioButton *>(QApplication::focusWidget());
        // Checked after each key and not just at the end: the focus must be on an answer, and that
        // answer must be the selected one.
        QVERIFY2(focused != nullptr && focused->isChecked(),
                 qPrintable(QApplication::focusWidget()->objectName()));
    }
    QCOMPARE(QApplication::focusWidget(), exam.answer(selected));
    for (int index = 0; index < 4; ++index)
        QCOMPARE(exam.answer(index)->isChecked(), index == selected);

    // Worked out before Enter is pressed, as both values come from the question on screen. On
    // question 3 the right answer has index 2: accepting it ends the exam with "Exit", while index
    // 1 leads to "Continue".
    const bool right = selected == exam.correctAnswer();
    const QString next = exam.position() == 2 ? QStringLiteral("Exit") : QStringLiteral("Accept");
    exam.clock.awaitPress(QApplication::doubleClickInterval());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(exam.go()->text(), right ? next : QStringLiteral("Continue"));
}

void ExamWindowTest::wrongAnswerIsSaid_data()
{
    QTest::addColumn<bool>("byEnter");

    QTest::newRow("Accept clicked") << false;
    QTest::newRow("Enter on the answer") << true;
}

// After a wrong answer the control with the focus, Continue, tells a screen reader that the
// answer was wrong and which one is correct, with its text; the next question takes it back.
void ExamWindowTest::wrongAnswerIsSaid()
{
    QFETCH(bool, byEnter);

    Exam exam;
    QVERIFY(QTest::qWaitForWindowActive(&exam.window));
    exam.signIn();
    // Answer 3 is chosen, while question 1 has answer 1 right.
    exam.click(exam.answer(2));
    exam.clock.awaitPress(QApplication::doubleClickInterval());
    if (byEnter)
        QTest::keyClick(exam.answer(2), Qt::Key_Return);
    else
        exam.click(exam.go());

    // Also when Enter was pressed on the answer, the focus must move to Go, since a screen reader
    // speaks the control that has it.
    QCOMPARE(QApplication::focusWidget(), exam.go());
    QAccessibleInterface *const focused = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    QCOMPARE(focused->role(), QAccessible::Button);
    QCOMPARE(focused->text(QAccessible::Name), "Continue");
    // The answers are counted from 1 for the employee, so index 0 is "answer 1"; the 1.1 after the
    // colon is its text.
    QCOMPARE(focused->text(QAccessible::Description), "Wrong answer. The correct answer is answer 1: 1.1");

    exam.click(exam.go());
    QCOMPARE(exam.label(0)->text(), "Question 2");
    // The interface fetched before is still the right one, because Go stays the same button and
    // only its texts change.
    QCOMPARE(focused->text(QAccessible::Name), "Accept");
    QCOMPARE(focused->text(QAccessible::Description), QString());
}

void ExamWindowTest::stopByEnter()
{
    Exam exam;
    QVERIFY(QTest::qWaitForWindowActive(&exam.window));
    Exam::type(exam.box("EmployeeNum"), QStringLiteral("123456"));
    Exam::type(exam.box("First"), QStringLiteral("Ann"));
    Exam::type(exam.box("Last"), QStringLiteral("Lee"));
    QSignalSpy ended(&exam.window, &ExamWindow::ended);
    exam.stopEnd()->setFocus();
    QTest::keyClick(exam.stopEnd(), Qt::Key_Return);
    QCOMPARE(ended.size(), 1);
    // A complete sign-in was typed, so an Enter that acted as Go would have started the exam and
    // changed this caption to "Accept".
    QCOMPARE(exam.go()->text(), "Go");
}

// The face is the button's colour itself, above, below and beside the caption, not a shaded
// panel.
void ExamWindowTest::flatColouredButtons()
{
    Exam exam;
    QVERIFY(QTest::qWaitForWindowExposed(&exam.window));
    // With the focus on the window itself, neither button has a focus mark that could fall on the
    // points read below.
    exam.window.setFocus();
    for (const auto &[button, colour] :
         {std::pair{exam.go(), qRgb(0, 255, 0)}, std::pair{exam.stopEnd(), qRgb(255, 0, 0)}}) {
        const QImage face = button->grab().toImage();
        const int middle = face.height() / 2;
        // The points lie 2 pixels inside the left and right edges and 8 inside the top and bottom
        // ones, clear of the caption in the middle.
        for (const QPoint at : {QPoint(2, middle), QPoint(face.width() - 3, middle),
                                QPoint(face.width() / 2, 8), QPoint(face.width() / 2, face.height() - 9)})
            QCOMPARE(QColor(face.pixel(at)), QColor(colour));
    }
}

// The lengths are chosen around the room there is: 20 characters fit everywhere, 60 fit the
// question and the first answer but not the row beside Go, and 300 fit nowhere.
void ExamWindowTest::longTexts_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("length"); // of the question and of the answer

    QTest::newRow("short texts") << 0 << 20;
    QTest::newRow("long first answer") << 0 << 300;
    QTest::newRow("last answer, beside Go") << 3 << 60;
    QTest::newRow("last answer, long") << 3 << 300;
}

// A text that fits shows as it is, without a tooltip; the question that does not fit keeps its
// whole text in the label (which cuts it off) and in its tooltip; an answer that does not fit
// ends in "…" within its row, left of Go, and shows the whole text in its tooltip.
void ExamWindowTest::longTexts()
{
    QFETCH(int, answer);
    QFETCH(int, length);

    Exam exam;
    std::vector<QuestionRecord> bank = numberedBank(1);
    // The sentence with its last blank has 50 characters, so ten of them are enough for the
    // longest row. Its "&" would mark a shortcut key in a button's caption and so tests that the
    // window shows it as a plain character.
    const QString text =
        QStringLiteral("Which of these & other drugs is taken once a day? ").repeated(10).left(length);
    bank[0].questionText = text.toStdString();
    bank[0].answerText[static_cast<std::size_t>(answer)] = text.toStdString();
    // Replaces the bank the fixture saved, which must happen before the sign-in reads it.
    ExamData::QuestionBankFile::saveQuestionBank(exam.folder(), bank);
    exam.signIn();

    QLabel *const question = exam.label(0);
    QCOMPARE(question->text(), text);
    // Measures the text as the label lays it out, centred and wrapped at its width; what counts is
    // whether the height is enough.
    const QRect needed = question->fontMetrics().boundingRect(question->contentsRect(),
                                                              Qt::AlignHCenter | Qt::TextWordWrap, text);
    const bool questionFits = needed.height() <= question->height();
    QCOMPARE(question->toolTip(), questionFits ? QString() : text);
    // States outright which rows fit, so the tooltip check above cannot pass by the measuring
    // being wrong in the same way for all of them.
    QCOMPARE(questionFits, length <= 60);

    QRadioButton *const option = exam.answer(answer);
    // The width of the circle and the gap after it, which the caption cannot use.
    const int indicator = option->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth)
                          + option->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
    // The last answer shares its height with Go and must end there; the others have the room up to
    // the window's right edge.
    const int room = (answer == 3 ? exam.go()->x() : exam.window.width()) - option->x() - indicator;
    const bool answerFits = option->fontMetrics().horizontalAdvance(text) <= room;
    QString shown = option->text();
    // A button's caption needs "&&" to show one "&", so this is undone before comparing with the
    // bank's text.
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    if (answerFits) {
        QCOMPARE(shown, text);
        QVERIFY(option->toolTip().isEmpty());
    } else {
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        // Without the "…" the caption must be an unchanged beginning of the text.
        QVERIFY(text.startsWith(shown.chopped(1)));
        QCOMPARE(option->toolTip(), text);
        QVERIFY(option->fontMetrics().horizontalAdvance(shown) <= room);
    }
    // Fixes the outcome per row: with 60 characters the first answer is still whole, while the
    // last one, beside Go, is already cut.
    QCOMPARE(answerFits, length <= 20 || (answer == 0 && length <= 60));
}

// The tests work on real widgets, so they need a full QApplication.
QTEST_MAIN(ExamWindowTest)
#include "ExamWindowTest.moc"
