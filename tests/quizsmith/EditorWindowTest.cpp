/*
 * Operates the real editor window with key presses and mouse clicks, closes it, and compares the
 * bank file with bytes built here. A test first writes a bank into its folder, because the window
 * reads it while being constructed, then opens an Editor on it and works through that. Messages go
 * to one FakeMessages object shared by the tests; a test has to take out the messages it expects,
 * since cleanup() fails on any that are left. Disk errors come from a global hook on the file
 * steps, and whether it is set before or after opening decides if reading or saving fails.
 */
#include "EditorWindow.h"
#include "FakeMessages.h"
#include "FileSteps.h"
#include "NamedAction.h"
#include "QuestionRecord.h"
#include "TestFolder.h"
#include "Twips.h"
#include "WindowDrivers.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

using ExamData::QuestionRecord;
using Bank = std::vector<QuestionRecord>;

namespace {

const QString BankName = QStringLiteral("questions.dat");

// The bytes of questions.dat for a bank, written independently of the data library so that the
// files the window leaves can be checked against the format itself. Texts are Latin-1 here.
QByteArray textBytes(const std::string &text)
{
    const QByteArray bytes = QString::fromStdString(text).toLatin1();
    QByteArray field;
    // The length comes first as two bytes, low byte first: "Q1" becomes 02 00 51 31. Only 16 bits
    // of the length are written, so texts passed here must stay below 65536 bytes.
    field.append(char(bytes.size() & 0xFF)).append(char(bytes.size() >> 8));
    return field + bytes;
}

QByteArray bankBytes(const Bank &bank)
{
    QByteArray bytes;
    // The count is written like a text length. Each record then has five texts and one byte for
    // the correct answer, so a blank record takes 5 * 2 + 1 = 11 bytes and a bank of one blank
    // question 13.
    bytes.append(char(bank.size() & 0xFF)).append(char(bank.size() >> 8));
    for (const QuestionRecord &question : bank) {
        bytes += textBytes(question.questionText);
        for (const std::string &answer : question.answerText)
            bytes += textBytes(answer);
        bytes.append(char(question.correctAnswer));
    }
    return bytes;
}

// Question number k has the texts "Qk", "Ak.1" .. "Ak.4"; question 1's correct answer is not the
// default 0, so that a fresh record cannot pass for it.
QuestionRecord numbered(int number)
{
    const std::string prefix = std::to_string(number);
    // Question 1 gets the correct answer (1 + 1) % 4 = 2, question 2 gets 3 and question 3 gets 0.
    // Neighbours differ, so showing the wrong question is visible in the options too.
    return QuestionRecord{
        "Q" + prefix,
        {"A" + prefix + ".1", "A" + prefix + ".2", "A" + prefix + ".3", "A" + prefix + ".4"},
        static_cast<std::uint8_t>((number + 1) % 4)};
}

// A smaller bank is the beginning of a larger one, which lets numberedBank(count - 1) stand for a
// bank whose last question was deleted. A count of 0 gives the empty bank.
Bank numberedBank(int count)
{
    Bank bank;
    for (int number = 1; number <= count; ++number)
        bank.push_back(numbered(number));
    return bank;
}

// List entries count from 1 while positions count from 0: the entry at position 1 reads "2".
QStringList numberTexts(int count)
{
    QStringList texts;
    for (int number = 1; number <= count; ++number)
        texts.append(QString::number(number));
    return texts;
}

// The question comes first and then the four answers, in the order of the boxes, so the result can
// be compared with boxTexts() directly.
QStringList texts(const QuestionRecord &question)
{
    QStringList texts{QString::fromStdString(question.questionText)};
    for (const std::string &answer : question.answerText)
        texts.append(QString::fromStdString(answer));
    return texts;
}

// The boxes look like this both without a question and with a blank one. Tests tell the two apart
// by checkedOption(), which is -1 for the former and 0 for the latter.
const QStringList NoTexts{"", "", "", "", ""};

// One editor window on the test's data folder, shown, with its controls found.
class Editor {
public:
    Editor(const TestFolder &folder, Messages &messages)
        : window(folder.dataFolder(), messages)
    {
        window.show();
        // A window that is not exposed in time gives only a warning, and the test goes on with it.
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("editor window was not exposed");
    }

    QComboBox *questionList() { return EditorDriver(window).questionList(); }
    // Box 0 holds the question text and boxes 1 to 4 the answers, whereas the options below count
    // from 0. Option 2 therefore belongs to box 3.
    QLineEdit *box(int index) { return EditorDriver(window).box(index); }
    QRadioButton *option(int index) { return EditorDriver(window).correctAnswer(index); }
    QPushButton *button(const char *name) { return EditorDriver(window).button(name); }

    QStringList entries()
    {
        QStringList entries;
        for (int position = 0; position < questionList()->count(); ++position)
            entries.append(questionList()->itemText(position));
        return entries;
    }

    QStringList boxTexts()
    {
        QStringList texts;
        for (int index = 0; index < 5; ++index)
            texts.append(box(index)->text());
        return texts;
    }

    // The one checked option, -1 for none, -2 when more than one is checked.
    int checkedOption()
    {
        int checked = -1;
        // With options 1 and 3 checked, the value goes from -1 to 1 and then to -2. It stays at -2
        // from there, since only -1 lets an index in.
        for (int index = 0; index < 4; ++index)
            if (option(index)->isChecked())
                checked = checked == -1 ? index : -2;
        return checked;
    }

    // Follows both whether all controls are enabled and whether any is. If the two differ, the
    // state is mixed: a warning is printed and the result is false, as for a window that takes no
    // edits.
    bool editingEnabled()
    {
        bool allEnabled = true;
        bool anyEnabled = false;
        for (int index = 0; index < 5; ++index) {
            allEnabled = allEnabled && box(index)->isEnabled();
            anyEnabled = anyEnabled || box(index)->isEnabled();
        }
        for (int index = 0; index < 4; ++index) {
            allEnabled = allEnabled && option(index)->isEnabled();
            anyEnabled = anyEnabled || option(index)->isEnabled();
        }
        if (allEnabled != anyEnabled)
            qWarning("some editing controls are enabled and some are not");
        return allEnabled;
    }

    // Chooses an entry as the user does, with the keyboard on the focused list.
    void choose(int position)
    {
        QComboBox *const list = questionList();
        list->setFocus();
        // Each key press moves by one entry, so the questions in between are shown as well. The
        // position has to exist in the list, or the index cannot reach it and the loop does not
        // end. From no selection, -1, Down leads to the first entry.
        while (list->currentIndex() < position)
            QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > position)
            QTest::keyClick(list, Qt::Key_Up);
    }

    EditorWindow window;
};

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data exists. init() and cleanup() run around each row, so rows share no folder.
class EditorWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void windowAtStart();
    void tabOrder();
    void accessibleNames_data();
    void accessibleNames();

    void openingWithoutFile();
    void openingThreeQuestions();
    void deleteLast_data();
    void deleteLast();
    void addAfterDelete();
    void addTenth();
    void listChangesSelectOnlyTheNewEntry();
    void editText_data();
    void editText();
    void markCorrectAnswer_data();
    void markCorrectAnswer();
    void showingKeepsBank();
    void closingAlwaysReplacesFile_data();
    void closingAlwaysReplacesFile();
    void savedMeanwhileAsks_data();
    void savedMeanwhileAsks();
    void savedMeanwhileCancelled();

    void correctAnswerOutOfRange_data();
    void correctAnswerOutOfRange();
    void addStopsAtLargestBank();
    void saveFailureKeepsWindowOpen_data();
    void saveFailureKeepsWindowOpen();
    void saveFailureLetsWindowClose();
    void unreadableBankIsLeftAlone_data();
    void unreadableBankIsLeftAlone();
    void marks_data();
    void marks();
    void emptyTextsMarked();
    void closingAsksBeforeSubstitutes();
    void closingKeepsBytesOfUntouchedQuestions();
    void enterPressesFocusedButton();

private:
    QByteArray bankFile() const;

    // Replaced by init() before each test, so that no test opens the bank another one left.
    std::unique_ptr<TestFolder> m_folder;
    // Lives for the whole run. init() empties the recorded messages but not the queued answers and
    // choices, so a test should queue no more of them than it uses up.
    FakeMessages m_messenger;
};

void EditorWindowTest::initTestCase()
{
    // The tests close their windows while the run goes on. With the default setting, closing the
    // last one would ask the application to quit.
    QApplication::setQuitOnLastWindowClosed(false);
}

void EditorWindowTest::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
    m_messenger.informed.clear();
    m_messenger.asked.clear();
}

void EditorWindowTest::cleanup()
{
    // A test that fails leaves its function before clearing its own hook. This has to come before
    // the comparisons below, which can also return early.
    ExamData::FileSteps::setHook({});
    // Tests that expect a message take it; any other message is a fault.
    QCOMPARE(m_messenger.informed, QStringList());
    QCOMPARE(m_messenger.asked, QStringList());
}

QByteArray EditorWindowTest::bankFile() const
{
    // A missing file yields a marker that equals no bank, which keeps it apart from an empty file
    // and reads well in a failed comparison.
    return m_folder->exists(BankName) ? m_folder->read(BankName) : QByteArray("<no file>");
}

void EditorWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // Positions and sizes are given in twips and converted by Twips::rect(). Some rectangles
    // overlap and have to match as they stand: the first label reaches 1095, while the list beside
    // it starts at 840.
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("QuestionLabel0") << "QuestionLabel0"
                                    << "Question #:" << Twips::rect(0, 0, 1095, 375);
    QTest::newRow("QuestionList") << "QuestionList"
                                  << "" << Twips::rect(840, 0, 615, 315);
    QTest::newRow("AddQuestion") << "AddQuestion"
                                 << "Add Question" << Twips::rect(1440, 0, 1215, 375);
    QTest::newRow("DeleteQuestion") << "DeleteQuestion"
                                    << "Delete Last Ques." << Twips::rect(2640, 0, 1575, 375);
    QTest::newRow("QuestionLabel1") << "QuestionLabel1"
                                    << "Question" << Twips::rect(0, 480, 855, 255);
    QTest::newRow("Answer0") << "Answer0"
                             << "" << Twips::rect(840, 480, 3015, 285);
    QTest::newRow("QuestionLabel2") << "QuestionLabel2"
                                    << "Answer 1:" << Twips::rect(0, 960, 855, 255);
    QTest::newRow("Answer1") << "Answer1"
                             << "" << Twips::rect(840, 960, 3015, 285);
    // All four options have the same caption. windowAtStart() checks that it does not show, and
    // accessibleNames() that a screen reader gets a name telling them apart.
    QTest::newRow("CorrectAnswerLabel0") << "CorrectAnswerLabel0"
                                         << "Option1" << Twips::rect(3960, 960, 255, 255);
    QTest::newRow("QuestionLabel3") << "QuestionLabel3"
                                    << "Answer 2:" << Twips::rect(0, 1440, 855, 255);
    QTest::newRow("Answer2") << "Answer2"
                             << "" << Twips::rect(840, 1440, 3015, 285);
    QTest::newRow("CorrectAnswerLabel1") << "CorrectAnswerLabel1"
                                         << "Option1" << Twips::rect(3960, 1440, 255, 255);
    QTest::newRow("QuestionLabel4") << "QuestionLabel4"
                                    << "Answer 3:" << Twips::rect(0, 1920, 855, 255);
    QTest::newRow("Answer3") << "Answer3"
                             << "" << Twips::rect(840, 1920, 3015, 285);
    QTest::newRow("CorrectAnswerLabel2") << "CorrectAnswerLabel2"
                                         << "Option1" << Twips::rect(3960, 1920, 255, 255);
    QTest::newRow("QuestionLabel5") << "QuestionLabel5"
                                    << "Answer 4:" << Twips::rect(0, 2400, 855, 255);
    QTest::newRow("Answer4") << "Answer4"
                             << "" << Twips::rect(840, 2400, 3015, 285);
    QTest::newRow("CorrectAnswerLabel3") << "CorrectAnswerLabel3"
                                         << "Option1" << Twips::rect(3960, 2400, 255, 255);
}

void EditorWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);

    Editor editor(*m_folder, m_messenger);
    QWidget *const control = editor.window.findChild<QWidget *>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    // Captions are compared for labels, push buttons and radio buttons. The list and the text
    // boxes have none, so for them the empty caption in the table is not used.
    if (auto *const label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto *const button = qobject_cast<QAbstractButton *>(control)) {
        QCOMPARE(button->text(), caption);
    }
}

void EditorWindowTest::windowAtStart()
{
    Editor editor(*m_folder, m_messenger);
    QCOMPARE(editor.window.windowTitle(), QStringLiteral("Quizsmith"));
    verifyClientArea(editor.window, Twips::size(4305, 2850));
    // Without a bank there is no question to edit, and the focus starts on the button that adds
    // the first one.
    QCOMPARE(editor.window.focusWidget(), editor.button("AddQuestion"));
    QVERIFY(!editor.questionList()->isEditable());

    // The options are too narrow for their caption to show beside the mark.
    for (int index = 0; index < 4; ++index) {
        QRadioButton *const option = editor.option(index);
        QStyleOptionButton styleOption;
        // Takes over the size, font and state of the real option, since the style computes the
        // caption's rectangle from them.
        styleOption.initFrom(option);
        const QRect caption =
            option->style()->subElementRect(QStyle::SE_RadioButtonContents, &styleOption, option);
        // The caption has to start at or beyond the right edge of the option, where it is clipped
        // away completely.
        QVERIFY2(caption.left() >= option->width(),
                 qPrintable(QStringLiteral("caption starts at %1").arg(caption.left())));
    }
}

void EditorWindowTest::tabOrder()
{
    Editor editor(*m_folder, m_messenger);
    QStringList order;
    // The focus chain is a ring, so the walk ends when it is back at the window. Only the focus
    // policy counts, not whether a control is enabled; the text boxes are therefore found although
    // no question is open.
    for (QWidget *widget = editor.window.nextInFocusChain(); widget != &editor.window;
         widget = widget->nextInFocusChain())
        if (widget->focusPolicy() & Qt::TabFocus)
            order.append(widget->objectName());
    const qsizetype start = order.indexOf(QStringLiteral("AddQuestion"));
    QVERIFY(start >= 0);
    // Turns the ring so that it starts at AddQuestion. For the order list, delete, add, box the
    // start is 2, and the result is add, box, list, delete. The check above is needed because an
    // index of -1 would not split the list.
    order = order.mid(start) + order.first(start);

    QCOMPARE(order, QStringList({"AddQuestion", "Answer0", "Answer1", "Answer2", "Answer3", "Answer4",
                                 "CorrectAnswerLabel0", "CorrectAnswerLabel1", "CorrectAnswerLabel2",
                                 "CorrectAnswerLabel3", "QuestionList", "DeleteQuestion"}));
}

void EditorWindowTest::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");

    // The list's name goes without the colon of the label "Question #:", while the names of the
    // answer boxes keep theirs.
    QTest::newRow("QuestionList") << "QuestionList"
                                  << "Question #";
    QTest::newRow("Answer0") << "Answer0"
                             << "Question";
    QTest::newRow("Answer1") << "Answer1"
                             << "Answer 1:";
    QTest::newRow("Answer4") << "Answer4"
                             << "Answer 4:";
    QTest::newRow("CorrectAnswerLabel0") << "CorrectAnswerLabel0"
                                         << "Answer 1 is correct";
    QTest::newRow("CorrectAnswerLabel3") << "CorrectAnswerLabel3"
                                         << "Answer 4 is correct";
}

// As a screen reader reads them: the question list by its caption, its entry as its value.
void EditorWindowTest::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);

    // Two questions are needed here, so that the list has a second entry to move to.
    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(2))));
    Editor editor(*m_folder, m_messenger);
    QWidget *const control = editor.window.findChild<QWidget *>(name);
    QVERIFY(control != nullptr);
    QAccessibleInterface *const accessible = QAccessible::queryAccessibleInterface(control);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
    // The rest concerns the list alone. Its name must stay the same when the selection moves, and
    // only its value follows, from "1" to "2".
    if (control != editor.questionList())
        return;
    QCOMPARE(accessible->role(), QAccessible::ComboBox);
    QCOMPARE(accessible->text(QAccessible::Value), "1");
    editor.choose(1);
    QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
    QCOMPARE(accessible->text(QAccessible::Value), "2");
    QCOMPARE(accessible->childCount(), 1);
    // The single child of the box is its list of entries, with one child for each of the two
    // questions.
    QCOMPARE(accessible->child(0)->role(), QAccessible::List);
    QCOMPARE(accessible->child(0)->childCount(), 2);
}

void EditorWindowTest::openingWithoutFile()
{
    Editor editor(*m_folder, m_messenger);
    // Opening a window must not create the bank file; that happens on closing.
    QVERIFY(!m_folder->exists(BankName));
    QCOMPARE(editor.entries(), QStringList());
    QCOMPARE(editor.questionList()->currentIndex(), -1);
    QCOMPARE(editor.boxTexts(), NoTexts);
    QCOMPARE(editor.checkedOption(), -1);
    QVERIFY(!editor.editingEnabled());

    QTest::mouseClick(editor.button("AddQuestion"), Qt::LeftButton);
    QCOMPARE(editor.entries(), QStringList{"1"});
    QCOMPARE(editor.questionList()->currentIndex(), 0);
    QCOMPARE(editor.boxTexts(), NoTexts);
    // The new record has the correct answer 0 by default, so its first option is checked, where
    // none was while there was no question.
    QCOMPARE(editor.checkedOption(), 0);
    QVERIFY(editor.editingEnabled());

    QVERIFY(editor.window.close());
    // The 13 bytes of a bank with one blank question, written out: the count 1, five texts of
    // length 0 and the correct answer 0.
    QCOMPARE(bankFile(), QByteArray::fromHex("0100"
                                             "0000"
                                             "0000"
                                             "0000"
                                             "0000"
                                             "0000"
                                             "00"));
}

void EditorWindowTest::openingThreeQuestions()
{
    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(3))));
    Editor editor(*m_folder, m_messenger);
    QCOMPARE(editor.entries(), numberTexts(3));
    QCOMPARE(editor.questionList()->currentIndex(), 0);
    QCOMPARE(editor.boxTexts(), texts(numbered(1)));
    // The cast is needed because correctAnswer is an 8-bit number and QCOMPARE takes two values of
    // the same type.
    QCOMPARE(editor.checkedOption(), int(numbered(1).correctAnswer));
    QVERIFY(editor.editingEnabled());
}

void EditorWindowTest::deleteLast_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    // Here -1 stands for no selected entry. It results only where the selected question is itself
    // the last one; in the other rows the selection stays.
    QTest::addColumn<int>("selectedAfter");

    QTest::newRow("empty bank") << 0 << -1 << -1;
    QTest::newRow("entry 1 of 3 selected") << 3 << 0 << 0;
    QTest::newRow("entry 2 of 3 selected") << 3 << 1 << 1;
    QTest::newRow("entry 3 of 3 selected") << 3 << 2 << -1;
    QTest::newRow("only question") << 1 << 0 << -1;
}

// Whatever is selected, the last question goes; the display stays as it was, and while the
// removed question was on display, it stays there but takes no edits until an entry is chosen.
void EditorWindowTest::deleteLast()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, selectedAfter);

    const Bank bank = numberedBank(count);
    QVERIFY(m_folder->write(BankName, bankBytes(bank)));
    // Deleting from an empty bank changes nothing, so the expected count stops at 0 instead of
    // going to -1.
    const Bank remaining = numberedBank(qMax(count - 1, 0));
    {
        // The block ends the first window before the bank is opened again below.
        Editor editor(*m_folder, m_messenger);
        if (selected >= 0)
            editor.choose(selected);
        // Taken before the deletion, because the boxes and options must look the same afterwards
        // even if their question is gone.
        const QStringList shown = editor.boxTexts();
        const int shownOption = editor.checkedOption();

        QTest::mouseClick(editor.button("DeleteQuestion"), Qt::LeftButton);
        QCOMPARE(editor.entries(), numberTexts(int(remaining.size())));
        QCOMPARE(editor.questionList()->currentIndex(), selectedAfter);
        QCOMPARE(editor.boxTexts(), shown);
        QCOMPARE(editor.checkedOption(), shownOption);
        QCOMPARE(editor.editingEnabled(), selectedAfter >= 0);

        // Once the shown question is deleted, choosing an entry has to replace the leftover texts
        // and let the boxes take edits again.
        if (selectedAfter < 0 && !remaining.empty()) {
            editor.choose(0);
            QCOMPARE(editor.boxTexts(), texts(remaining[0]));
            QVERIFY(editor.editingEnabled());
        }

        QVERIFY(editor.window.close());
        QCOMPARE(bankFile(), bankBytes(remaining));
    }
    Editor reopened(*m_folder, m_messenger);
    QCOMPARE(reopened.entries(), numberTexts(int(remaining.size())));
    // The selection is not remembered between windows: a bank with questions opens on the first,
    // even if none was selected on closing.
    QCOMPARE(reopened.questionList()->currentIndex(), remaining.empty() ? -1 : 0);
}

void EditorWindowTest::addAfterDelete()
{
    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(2))));
    Editor editor(*m_folder, m_messenger);
    editor.choose(1);
    // Question 2 is now gone from the bank, but its texts are still in the boxes. The question
    // added next must start blank and not take them over.
    QTest::mouseClick(editor.button("DeleteQuestion"), Qt::LeftButton);
    QTest::mouseClick(editor.button("AddQuestion"), Qt::LeftButton);

    QCOMPARE(editor.entries(), numberTexts(2));
    QCOMPARE(editor.questionList()->currentIndex(), 1);
    QCOMPARE(editor.boxTexts(), NoTexts);
    QCOMPARE(editor.checkedOption(), 0);
    QVERIFY(editor.window.close());
    // The second record is compared as a whole with a fresh one, so any text or mark left from the
    // deleted question would show.
    QCOMPARE(bankFile(), bankBytes({numbered(1), QuestionRecord{}}));
}

// The new question goes to the end, whatever was selected.
void EditorWindowTest::addTenth()
{
    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(9))));
    Editor editor(*m_folder, m_messenger);
    // Question 5 of 9 is selected, so a question inserted beside the selection would be noticed.
    editor.choose(4);
    QTest::mouseClick(editor.button("AddQuestion"), Qt::LeftButton);

    QCOMPARE(editor.entries(), numberTexts(10));
    QCOMPARE(editor.questionList()->currentIndex(), 9);
    QCOMPARE(editor.questionList()->currentText(), QStringLiteral("10"));
    QCOMPARE(editor.boxTexts(), NoTexts);
    QVERIFY(editor.window.close());
    Bank expected = numberedBank(9);
    // Appends a blank record, which is what the added question has to look like in the file.
    expected.emplace_back();
    QCOMPARE(bankFile(), bankBytes(expected));
}

// Adding and removing entries change no selection of their own, also where the list was empty or
// loses its selected entry; only selecting the new entry does. The list's rows stay consistent
// with what it announces to its views.
void EditorWindowTest::listChangesSelectOnlyTheNewEntry()
{
    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(2))));
    Editor editor(*m_folder, m_messenger);
    QComboBox *const list = editor.questionList();
    // Watches the model from here to the end of the test and reports a failure if the announced
    // row changes do not agree with the rows.
    const QAbstractItemModelTester tester(list->model(),
                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Records the new index with each signal. The signals caused by choose() are cleared before
    // the buttons are used, so that only theirs are counted.
    QSignalSpy clicks(list, &QComboBox::currentIndexChanged);
    editor.choose(1);
    clicks.clear();

    QPushButton *const add = editor.button("AddQuestion");
    QPushButton *const remove = editor.button("DeleteQuestion");
    QTest::mouseClick(remove, Qt::LeftButton);
    // The selected entry was removed and the index falls to -1, yet the count of 0 below shows
    // that no signal went out for it.
    QCOMPARE(list->currentIndex(), -1);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(editor.entries(), QStringList());
    QCOMPARE(clicks.count(), 0);

    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(editor.entries(), numberTexts(2));
    QCOMPARE(clicks.count(), 2);
    // One signal for each added entry, carrying its position: 0 for the first and 1 for the
    // second. A list that selected its first row by itself would not match this together with the
    // count.
    QCOMPARE(clicks.at(0).at(0).toInt(), 0);
    QCOMPARE(clicks.at(1).at(0).toInt(), 1);

    editor.choose(0);
    clicks.clear();
    // This time the removed entry is not the selected one, so the index stays at 0, again without
    // a signal.
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(editor.entries(), numberTexts(1));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(clicks.count(), 0);
}

void EditorWindowTest::editText_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < 5; ++index)
        QTest::addRow("Answer%d", index) << index;
}

// Typing into a box of question 2 reaches that record at once: choosing question 1 and then 2
// again shows it, and closing saves it into the field of that box.
void EditorWindowTest::editText()
{
    QFETCH(int, index);

    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(3))));
    Editor editor(*m_folder, m_messenger);
    editor.choose(1);
    // The cursor stands at the end of a text that was just set, so the typed characters are
    // appended: "Q2" becomes "Q2 edited".
    QTest::keyClicks(editor.box(index), QStringLiteral(" edited"));

    editor.choose(0);
    QCOMPARE(editor.boxTexts(), texts(numbered(1)));
    editor.choose(1);
    QStringList shown = texts(numbered(2));
    // The box index also fits the list of texts, because texts() has the question first.
    shown[index] += QStringLiteral(" edited");
    QCOMPARE(editor.boxTexts(), shown);

    QVERIFY(editor.window.close());
    Bank expected = numberedBank(3);
    // Box 0 is the question and box k is answer k - 1 of the record, so box 3 has to end up in
    // answerText[2].
    std::string &field = index == 0 ? expected[1].questionText : expected[1].answerText[index - 1];
    field += " edited";
    QCOMPARE(bankFile(), bankBytes(expected));
}

void EditorWindowTest::markCorrectAnswer_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < 4; ++index)
        QTest::addRow("beside Answer %d", index + 1) << index;
}

void EditorWindowTest::markCorrectAnswer()
{
    QFETCH(int, index);

    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(3))));
    Editor editor(*m_folder, m_messenger);
    // Question 3 starts with the correct answer (3 + 1) % 4 = 0. The first row therefore clicks
    // the option that is already checked and expects it to stay, while the other rows move the
    // mark.
    editor.choose(2);
    QRadioButton *const option = editor.option(index);
    QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
    QCOMPARE(editor.checkedOption(), index);

    editor.choose(0);
    QCOMPARE(editor.checkedOption(), int(numbered(1).correctAnswer));
    editor.choose(2);
    QCOMPARE(editor.checkedOption(), index);

    QVERIFY(editor.window.close());
    Bank expected = numberedBank(3);
    expected[2].correctAnswer = static_cast<std::uint8_t>(index);
    QCOMPARE(bankFile(), bankBytes(expected));
}

// Showing a question writes back exactly what it shows, also where two questions share texts,
// texts are empty or hold characters beyond ASCII.
void EditorWindowTest::showingKeepsBank()
{
    const Bank bank{
        QuestionRecord{"Caf\u00e9?", {"\u00e0 la carte", "", "na\u00efve", "A"}, 3},
        QuestionRecord{"Same", {"A", "A", "A", "A"}, 0},
        QuestionRecord{"", {"", "", "", ""}, 1},
        QuestionRecord{"Same", {"B", "", "A", "\u00ff"}, 2},
    };
    const QByteArray original = bankBytes(bank);
    QVERIFY(m_folder->write(BankName, original));

    Editor editor(*m_folder, m_messenger);
    // Goes up and down the list and comes back to both questions named "Same". A text or mark
    // written into the wrong record on the way would break the comparison of the whole file at the
    // end.
    for (const int position : {3, 1, 2, 0, 3, 2}) {
        editor.choose(position);
        QCOMPARE(editor.boxTexts(), texts(bank[position]));
        QCOMPARE(editor.checkedOption(), int(bank[position].correctAnswer));
    }
    QVERIFY(editor.window.close());
    QCOMPARE(bankFile(), original);
}

void EditorWindowTest::closingAlwaysReplacesFile_data()
{
    // An empty array means that there is no file on opening. It cannot be mistaken for a bank,
    // since even the empty bank has the two bytes of its count.
    QTest::addColumn<QByteArray>("opened");

    QTest::newRow("no file, empty bank") << QByteArray();
    QTest::newRow("empty bank, file deleted meanwhile") << QByteArray::fromHex("0000");
    QTest::newRow("two questions, file deleted meanwhile") << bankBytes(numberedBank(2));
}

// Closing without an edit still writes the bank as the window holds it, without a question when
// nobody else has saved one since: a file deleted meanwhile holds nobody's edits.
void EditorWindowTest::closingAlwaysReplacesFile()
{
    QFETCH(QByteArray, opened);

    if (!opened.isEmpty())
        QVERIFY(m_folder->write(BankName, opened));
    Editor editor(*m_folder, m_messenger);
    // The window has already read the bank, so it alone still holds the questions that closing has
    // to write back.
    m_folder->remove(BankName);
    QVERIFY(editor.window.close());
    // Without a file on opening, closing creates one with the count 0.
    QCOMPARE(bankFile(), opened.isEmpty() ? QByteArray::fromHex("0000") : opened);
}

void EditorWindowTest::savedMeanwhileAsks_data()
{
    QTest::addColumn<QByteArray>("opened");
    QTest::addColumn<bool>("replace");

    QTest::newRow("No keeps the other's bank") << bankBytes(numberedBank(2)) << false;
    QTest::newRow("Yes replaces it") << bankBytes(numberedBank(2)) << true;
    QTest::newRow("no bank at opening, No") << QByteArray() << false;
    QTest::newRow("no bank at opening, Yes") << QByteArray() << true;
}

// Cancel keeps the window open with its edits and saves nothing; closing again asks again.
void EditorWindowTest::savedMeanwhileCancelled()
{
    // Both windows open before either saves, so they start from the same state, here a folder
    // without a bank.
    Editor first(*m_folder, m_messenger);
    Editor second(*m_folder, m_messenger);
    QTest::mouseClick(first.button("AddQuestion"), Qt::LeftButton);
    QTest::mouseClick(second.button("AddQuestion"), Qt::LeftButton);
    second.box(0)->setText(QStringLiteral("second"));
    QVERIFY(first.window.close());
    const QByteArray firstBank = bankFile();

    // One choice for each attempt to close. Cancel is refused closing, and Yes then replaces the
    // other window's bank.
    m_messenger.choices = {Messages::Answer::Cancel, Messages::Answer::Yes};
    QVERIFY(!second.window.close());
    QVERIFY(second.window.isVisible());
    // After Cancel, the file still has the first window's question and the second window its own
    // text.
    QCOMPARE(bankFile(), firstBank);
    QCOMPARE(second.box(0)->text(), "second");
    QVERIFY(second.window.close());
    QCOMPARE(m_messenger.asked.size(), 2);
    QVERIFY(m_messenger.asked[0].contains(QStringLiteral("Cancel keeps this window open")));
    // Both questions were expected, so they are removed before cleanup() looks for leftovers.
    m_messenger.asked.clear();
    QCOMPARE(bankFile(), bankBytes({QuestionRecord{"second", {}, 0}}));
}

// Two windows on one bank: the first to close saves; the second asks before it replaces the
// first one's bank, and closes either way.
void EditorWindowTest::savedMeanwhileAsks()
{
    QFETCH(QByteArray, opened);
    QFETCH(bool, replace);

    if (!opened.isEmpty())
        QVERIFY(m_folder->write(BankName, opened));
    Editor first(*m_folder, m_messenger);
    Editor second(*m_folder, m_messenger);
    QTest::mouseClick(first.button("AddQuestion"), Qt::LeftButton);
    first.box(0)->setText(QStringLiteral("first"));
    QTest::mouseClick(second.button("AddQuestion"), Qt::LeftButton);
    second.box(0)->setText(QStringLiteral("second"));

    QVERIFY(first.window.close());
    // The first window closes without a question, because nobody has saved since it opened.
    QCOMPARE(m_messenger.asked, QStringList());
    const QByteArray firstBank = bankFile();
    // Only one answer is queued: true replaces the bank saved by the first window, false leaves it
    // there.
    m_messenger.answers = {replace};
    QVERIFY(second.window.close());

    QCOMPARE(m_messenger.asked.size(), 1);
    const QString question = m_messenger.asked.takeFirst();
    QVERIFY2(question.contains(QStringLiteral("saved by another window or program"))
                 && question.contains(m_folder->path()) && question.contains(QStringLiteral("lost")),
             qPrintable(question));
    // The two banks are not merged. Starting from two questions, the file ends up with those two
    // and either "first" or "second", but not both.
    Bank expected = numberedBank(opened.isEmpty() ? 0 : 2);
    expected.push_back(QuestionRecord{replace ? "second" : "first", {}, 0});
    QCOMPARE(bankFile(), bankBytes(expected));
    if (!replace)
        QCOMPARE(bankFile(), firstBank);
}

void EditorWindowTest::correctAnswerOutOfRange_data()
{
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("stored");

    // The value 7 is outside the range 0 to 3 of the options. A marked value of -1 means that the
    // test clicks none, and the 7 then has to be written back as it was read.
    QTest::newRow("kept when no answer is marked") << -1 << 7;
    QTest::newRow("replaced when an answer is marked") << 1 << 1;
}

void EditorWindowTest::correctAnswerOutOfRange()
{
    QFETCH(int, marked);
    QFETCH(int, stored);

    Bank bank = numberedBank(2);
    bank[0].correctAnswer = 7;
    QVERIFY(m_folder->write(BankName, bankBytes(bank)));

    Editor editor(*m_folder, m_messenger);
    QCOMPARE(editor.boxTexts(), texts(bank[0]));
    QCOMPARE(editor.checkedOption(), -1);
    // Leaves the question and comes back to it. Showing it with no option checked must not write
    // another value into the record.
    editor.choose(1);
    QCOMPARE(editor.checkedOption(), int(bank[1].correctAnswer));
    editor.choose(0);
    QCOMPARE(editor.checkedOption(), -1);
    if (marked >= 0) {
        QTest::mouseClick(editor.option(marked), Qt::LeftButton, {}, editor.option(marked)->rect().center());
        QCOMPARE(editor.checkedOption(), marked);
    }

    QVERIFY(editor.window.close());
    bank[0].correctAnswer = static_cast<std::uint8_t>(stored);
    QCOMPARE(bankFile(), bankBytes(bank));
}

void EditorWindowTest::addStopsAtLargestBank()
{
    // 32767 blank questions of 11 bytes each and the count make 360439 bytes. Blank records also
    // mean that deleting the last one and adding a new one gives the same file again.
    const QByteArray largest = bankBytes(Bank(ExamData::MaxQuestionCount));
    QVERIFY(m_folder->write(BankName, largest));
    Editor editor(*m_folder, m_messenger);
    QPushButton *const add = editor.button("AddQuestion");
    QCOMPARE(editor.questionList()->count(), ExamData::MaxQuestionCount);
    // The last position, 32766, shows the number 32767.
    QCOMPARE(editor.questionList()->itemText(ExamData::MaxQuestionCount - 1), QStringLiteral("32767"));
    QVERIFY(!add->isEnabled());

    QTest::mouseClick(editor.button("DeleteQuestion"), Qt::LeftButton);
    // Deleting one question makes room for exactly one, so the button is enabled until the next
    // click fills the bank again.
    QVERIFY(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(editor.questionList()->count(), ExamData::MaxQuestionCount);
    QVERIFY(!add->isEnabled());
    // A click on the disabled button must have no effect, and the count below confirms it.
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(editor.questionList()->count(), ExamData::MaxQuestionCount);

    QVERIFY(editor.window.close());
    QCOMPARE(bankFile(), largest);
}

void EditorWindowTest::saveFailureKeepsWindowOpen_data()
{
    // The number of the file step that fails, kept as an int so that -1 can mean that no step is
    // made to fail.
    QTest::addColumn<int>("failingStep");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("edit");

    using ExamData::FileSteps::Step;
    QTest::newRow("read-only folder")
        << int(Step::Open) << EROFS << QString::fromLocal8Bit(std::strerror(EROFS)) << "Q1 edited";
    QTest::newRow("disk full") << int(Step::Write) << ENOSPC << QString::fromLocal8Bit(std::strerror(ENOSPC))
                               << "Q1 edited";
    QTest::newRow("replacing refused")
        << int(Step::Rename) << EACCES << QString::fromLocal8Bit(std::strerror(EACCES)) << "Q1 edited";
    // Here the text itself is the cause: 40000 characters are too many for the file, so the
    // message is expected to name the file and not a system error.
    QTest::newRow("text too long for the file")
        << -1 << 0 << "questions.dat" << QString(40000, QLatin1Char('x'));
}

// A bank that cannot be saved keeps the window open with every edit and the old file as it was;
// once the cause is gone, closing saves the edits.
void EditorWindowTest::saveFailureKeepsWindowOpen()
{
    QFETCH(int, failingStep);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QFETCH(QString, edit);

    const QByteArray original = bankBytes(numberedBank(2));
    QVERIFY(m_folder->write(BankName, original));
    Editor editor(*m_folder, m_messenger);
    editor.box(0)->setText(edit);
    // The hook is set after the window has read the bank. The step Open fails reading as well, and
    // set earlier it would have led to a window without questions.
    if (failingStep >= 0) {
        ExamData::FileSteps::setHook(
            [failingStep, error](ExamData::FileSteps::Step step, const std::string &) {
                return int(step) == failingStep ? error : 0;
            });
    }

    QVERIFY(!editor.window.close());
    QVERIFY(editor.window.isVisible());
    QCOMPARE(m_messenger.asked.size(), 1);
    const QString message = m_messenger.asked.takeFirst();
    QVERIFY2(message.contains(reason) && message.contains(QStringLiteral("lost")), qPrintable(message));
    // The failed attempt must leave neither a shortened nor a missing file, whichever step it
    // stopped at.
    QCOMPARE(bankFile(), original);
    QCOMPARE(editor.box(0)->text(), edit);

    ExamData::FileSteps::setHook({});
    // With no failing step there is nothing to take away but the long text, so the box gets a text
    // that fits. In the other rows it still holds the edit.
    if (failingStep < 0)
        editor.box(0)->setText(QStringLiteral("Q1 edited"));
    QVERIFY(editor.window.close());
    Bank expected = numberedBank(2);
    expected[0].questionText = "Q1 edited";
    QCOMPARE(bankFile(), bankBytes(expected));
}

// Answering No to keeping the window open closes it without saving: the old bank stays.
void EditorWindowTest::saveFailureLetsWindowClose()
{
    const QByteArray original = bankBytes(numberedBank(2));
    QVERIFY(m_folder->write(BankName, original));
    Editor editor(*m_folder, m_messenger);
    editor.box(0)->setText(QStringLiteral("Q1 edited"));
    // Set after opening, so that only the replacement of the old file on closing is refused.
    ExamData::FileSteps::setHook([](ExamData::FileSteps::Step step, const std::string &) {
        return step == ExamData::FileSteps::Step::Rename ? EACCES : 0;
    });
    // False declines to keep the window open, which gives up the edit.
    m_messenger.answers = {false};

    QVERIFY(editor.window.close());
    QCOMPARE(m_messenger.asked.size(), 1);
    m_messenger.asked.clear();
    QCOMPARE(bankFile(), original);
}

void EditorWindowTest::unreadableBankIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("failOpen");

    // The count alone needs two bytes, so this file ends inside it.
    QTest::newRow("one byte") << QByteArray::fromHex("01") << false;
    // As a signed 16-bit number FFFF is -1, and unsigned it would be 65535, which is above the
    // largest bank.
    QTest::newRow("negative count") << QByteArray::fromHex("ffff") << false;
    // The count says two, but the 11 zero bytes after it are just one blank record.
    QTest::newRow("count beyond the records") << QByteArray::fromHex("0200"
                                                                     "0000000000000000000000")
                                              << false;
    // One question is announced whose text should have five bytes, but only two follow.
    QTest::newRow("text past the end") << QByteArray::fromHex("0100"
                                                              "0500"
                                                              "6162")
                                       << false;
    // These bytes are a good bank. Only opening the file fails, which must protect it in the same
    // way as damaged contents.
    QTest::newRow("file cannot be opened") << bankBytes(numberedBank(2)) << true;
}

// A bank that cannot be read is reported and left as it is: the window opens without questions,
// takes none, and closes without writing over the file.
void EditorWindowTest::unreadableBankIsLeftAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, failOpen);

    QVERIFY(m_folder->write(BankName, bytes));
    if (failOpen) {
        // The hook must be in place before the window is constructed, because that is when the
        // bank is read.
        ExamData::FileSteps::setHook([](ExamData::FileSteps::Step step, const std::string &) {
            return step == ExamData::FileSteps::Step::Open ? EACCES : 0;
        });
    }
    Editor editor(*m_folder, m_messenger);
    // Cleared before closing, so that an attempt to save would succeed and show in the file. With
    // the hook still set, unchanged bytes would prove nothing.
    ExamData::FileSteps::setHook({});

    QCOMPARE(m_messenger.informed.size(), 1);
    const QString message = m_messenger.informed.takeFirst();
    QVERIFY2(message.contains(QStringLiteral("questions.dat")), qPrintable(message));
    QCOMPARE(editor.entries(), QStringList());
    QVERIFY(!editor.editingEnabled());
    // Adding is blocked too, since a question added here could not be saved without writing over
    // the file.
    QVERIFY(!editor.button("AddQuestion")->isEnabled());

    QVERIFY(editor.window.close());
    QCOMPARE(bankFile(), bytes);
}

namespace {

const QString CutOff = QStringLiteral("shows cut off in the exam");

QString longText(int length)
{
    // The sentence has 42 characters with its final space, and ten of them make 420, so lengths up
    // to 420 are met exactly. A length of 300 takes seven sentences and "Which ".
    return QStringLiteral("Which of these drugs is taken once a day? ").repeated(10).left(length);
}

// Expects the characters as the tooltip lists them, quotation marks and commas included.
QString unkept(const char *characters)
{
    return QStringLiteral("These characters will not be kept: %1").arg(QString::fromUtf8(characters));
}

} // namespace

void EditorWindowTest::marks_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("problems"); // the tooltip; empty when the box is not marked

    QTest::newRow("plain question") << 0 << "Which dose is right?" << QString();
    QTest::newRow("empty question") << 0 << ""
                                    << "The question is empty";
    QTest::newRow("empty answer") << 4 << ""
                                  << "The answer is empty";
    // "Œ" and "€" are not in Latin-1 and still bring no mark, so the bank keeps more than
    // bankBytes() can write.
    QTest::newRow("code page letters") << 1 << QString::fromUtf8("Zoë, Œuvre, 5 €") << QString();
    // The "ó" is kept and therefore missing from the list, which names just the other two letters.
    QTest::newRow("letters of another code page") << 1 << QString::fromUtf8("Łódź") << unkept("“Ł”, “ź”");
    QTest::newRow("symbols") << 2 << QString::fromUtf8("≥ 5 mg → stop") << unkept("“≥”, “→”");
    // Control characters have no visible form and are listed by their code point.
    QTest::newRow("tab and escape") << 3 << QStringLiteral("5\tmg\x1b") << unkept("U+0009, U+001B");
    QTest::newRow("question fits") << 0 << longText(60) << QString();
    QTest::newRow("question too long") << 0 << longText(300) << CutOff;
    QTest::newRow("first answer fits") << 1 << longText(60) << QString();
    // The same 60 characters fit in the question and in the first answer, so the room depends on
    // the box and not on the length alone.
    QTest::newRow("last answer runs under Go") << 4 << longText(60) << CutOff;
    // Two problems share one tooltip, each on its own line, with the characters first.
    QTest::newRow("both") << 4 << longText(300) + QString::fromUtf8("→") << unkept("“→”") + "\n" + CutOff;
}

// The marks follow the text as it is typed: they come with the problem and go with it.
void EditorWindowTest::marks()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, problems);

    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(1))));
    Editor editor(*m_folder, m_messenger);
    QLineEdit *const edit = editor.box(box);
    // The mark may not exist as long as the box has had no problem, so a missing action and a
    // hidden one both count as not shown.
    const auto markShown = [edit] {
        const QAction *const mark = edit->findChild<QAction *>(QStringLiteral("Mark"));
        return mark != nullptr && mark->isVisible();
    };
    edit->setText(text);
    QCOMPARE(edit->toolTip(), problems);
    QCOMPARE(markShown(), !problems.isEmpty());

    // This text is short, not empty and fully kept, so it has to clear the mark in any box, the
    // question's included.
    edit->setText(QStringLiteral("A1"));
    QCOMPARE(edit->toolTip(), QString());
    QVERIFY(!markShown());
    QVERIFY(editor.window.close());
}

// The empty texts of the first question are marked on opening, though showing it changed no box,
// and every box of an added question until it is filled.
void EditorWindowTest::emptyTextsMarked()
{
    // Answers 1 and 4 are empty, which are boxes 1 and 4, so just these two tooltips are expected.
    QVERIFY(m_folder->write(BankName, bankBytes({{"Q1", {"", "b", "c", ""}, 1}})));
    Editor editor(*m_folder, m_messenger);
    const auto tooltips = [&editor] {
        QStringList tooltips;
        for (int box = 0; box < 5; ++box)
            tooltips << editor.box(box)->toolTip();
        return tooltips;
    };
    const QString question = QStringLiteral("The question is empty");
    const QString answer = QStringLiteral("The answer is empty");
    QCOMPARE(tooltips(), (QStringList{"", answer, "", "", answer}));

    QTest::mouseClick(editor.button("AddQuestion"), Qt::LeftButton);
    QCOMPARE(tooltips(), (QStringList{question, answer, answer, answer, answer}));
    editor.box(0)->setText(QStringLiteral("Q2"));
    QCOMPARE(tooltips(), (QStringList{"", answer, answer, answer, answer}));
    // Empty texts are marked but do not hold up closing: a question asked here would make
    // cleanup() fail.
    QVERIFY(editor.window.close());
}

// Closing asks before characters become "?"; No keeps the window open and the file as it was,
// Yes saves the texts as the file keeps them.
void EditorWindowTest::closingAsksBeforeSubstitutes()
{
    const QByteArray original = bankBytes(numberedBank(3));
    QVERIFY(m_folder->write(BankName, original));
    Editor editor(*m_folder, m_messenger);
    editor.choose(1);
    // Changes the second answer of question 2. The "á" can be kept, but "Ł", the tab and "ř"
    // cannot.
    editor.box(2)->setText(QString::fromUtf8("Łukasz\tDvořák"));
    editor.choose(2);
    editor.box(0)->setText(QString::fromUtf8("Q3 →"));

    // The first attempt to close is declined and the second accepted, so the same question is
    // asked twice.
    m_messenger.answers = {false, true};
    QVERIFY(!editor.window.close());
    QVERIFY(editor.window.isVisible());
    QCOMPARE(bankFile(), original);
    QVERIFY(editor.window.close());

    QCOMPARE(m_messenger.asked.size(), 2);
    const QString question = m_messenger.asked.takeFirst();
    // The positions 1 and 2 appear as questions 2 and 3, and the characters of both come in one
    // list, in the order in which they occur.
    QCOMPARE(question, QString::fromUtf8("Questions 2, 3 hold characters that the question bank cannot keep: "
                                         "“Ł”, U+0009, “ř”, “→”.\n\nSaved now, they become \"?\", and "
                                         "control characters are left out. Save the questions so?"));
    m_messenger.asked.clear();
    Bank expected = numberedBank(3);
    // "Ł" and "ř" each become "?", the tab is dropped without a substitute and "á" stays.
    expected[1].answerText[1] = "?ukaszDvo?ák";
    expected[2].questionText = "Q3 ?";
    QCOMPARE(bankFile(), bankBytes(expected));
}

// Bytes the exam would show as something the bank cannot keep (a control character, a byte the
// code page leaves undefined) stay as they are in a question that was only shown, without a
// question before saving; an edited question beside it is saved as edited.
void EditorWindowTest::closingKeepsBytesOfUntouchedQuestions()
{
    Bank bank = numberedBank(3);
    // Neither character would survive being typed and saved, so they show whether closing rewrites
    // texts that were merely displayed.
    bank[0].questionText = "Q1\x01";
    bank[0].answerText[2] = "A\u0081";
    QVERIFY(m_folder->write(BankName, bankBytes(bank)));
    Editor editor(*m_folder, m_messenger);
    editor.choose(0);
    // The arrow keys pass question 2 on the way, so all three questions have been shown by the
    // time the third is edited.
    editor.choose(2);
    editor.box(0)->setText(QStringLiteral("Q3 edited"));

    QVERIFY(editor.window.close());
    QVERIFY(m_messenger.asked.isEmpty());
    bank[2].questionText = "Q3 edited";
    QCOMPARE(bankFile(), bankBytes(bank));
}

void EditorWindowTest::enterPressesFocusedButton()
{
    QVERIFY(m_folder->write(BankName, bankBytes(numberedBank(2))));
    Editor editor(*m_folder, m_messenger);
    // Keyboard focus needs an active window, so the test waits for it before giving the focus to a
    // button.
    QVERIFY(QTest::qWaitForWindowActive(&editor.window));

    QPushButton *const add = editor.button("AddQuestion");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(editor.entries(), numberTexts(3));
    QPushButton *const remove = editor.button("DeleteQuestion");
    remove->setFocus();
    // Enter on the keypad and Return are different keys, and both must press the button: the two
    // presses take the list from three entries to one.
    QTest::keyClick(remove, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(remove, Qt::Key_Return);
    QCOMPARE(editor.entries(), numberTexts(1));
    QVERIFY(editor.window.close());
}

// The window's widgets need a QApplication, which this macro creates. The moc output has to follow
// because the test class is defined in this .cpp file.
QTEST_MAIN(EditorWindowTest)
#include "EditorWindowTest.moc"
