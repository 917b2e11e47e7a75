#include "EditorWindow.h"
#include "FileSteps.h"
#include "FakeMessages.h"
#include "QuestionRecord.h"
#include "TestFolder.h"
#include "Twips.h"

#include <QAbstractItemModelTester>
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
QByteArray TextBytes(const std::string &text)
{
    const QByteArray bytes = QString::fromStdString(text).toLatin1();
    QByteArray field;
    field.append(char(bytes.size() & 0xFF)).append(char(bytes.size() >> 8));
    return field + bytes;
}

QByteArray BankBytes(const Bank &bank)
{
    QByteArray bytes;
    bytes.append(char(bank.size() & 0xFF)).append(char(bank.size() >> 8));
    for (const QuestionRecord &question : bank) {
        bytes += TextBytes(question.QuestionText);
        for (const std::string &answer : question.AnswerText) {
            bytes += TextBytes(answer);
        }
        bytes.append(char(question.CorrectAnswer));
    }
    return bytes;
}

// Question number k has the texts "Qk", "Ak.1" .. "Ak.4"; question 1's correct answer is not the
// default 0, so that a fresh record cannot pass for it.
QuestionRecord Numbered(int number)
{
    const std::string prefix = std::to_string(number);
    return QuestionRecord{"Q" + prefix,
        {"A" + prefix + ".1", "A" + prefix + ".2", "A" + prefix + ".3", "A" + prefix + ".4"},
        static_cast<std::uint8_t>((number + 1) % 4)};
}

Bank NumberedBank(int count)
{
    Bank bank;
    for (int number = 1; number <= count; ++number) {
        bank.push_back(Numbered(number));
    }
    return bank;
}

QStringList NumberTexts(int count)
{
    QStringList texts;
    for (int number = 1; number <= count; ++number) {
        texts.append(QString::number(number));
    }
    return texts;
}

QStringList Texts(const QuestionRecord &question)
{
    QStringList texts{QString::fromStdString(question.QuestionText)};
    for (const std::string &answer : question.AnswerText) {
        texts.append(QString::fromStdString(answer));
    }
    return texts;
}

const QStringList NoTexts{"", "", "", "", ""};

// One editor window on the test's data folder, shown, with its controls found.
class Editor {
public:
    Editor(const TestFolder &folder, Messages &messages)
        : Window(folder.Path(), messages)
    {
        Window.show();
        if (!QTest::qWaitForWindowExposed(&Window)) {
            qWarning("editor window was not exposed");
        }
    }

    QComboBox *QuestionList()
    {
        return Window.findChild<QComboBox *>(QStringLiteral("QuestionList"));
    }

    QLineEdit *Box(int index)
    {
        return Window.findChild<QLineEdit *>(QStringLiteral("Answer%1").arg(index));
    }

    QRadioButton *Option(int index)
    {
        return Window.findChild<QRadioButton *>(QStringLiteral("CorrectAnswerLabel%1").arg(index));
    }

    QPushButton *Button(const char *name)
    {
        return Window.findChild<QPushButton *>(QString::fromLatin1(name));
    }

    QStringList Entries()
    {
        QStringList entries;
        for (int position = 0; position < QuestionList()->count(); ++position) {
            entries.append(QuestionList()->itemText(position));
        }
        return entries;
    }

    QStringList BoxTexts()
    {
        QStringList texts;
        for (int index = 0; index < 5; ++index) {
            texts.append(Box(index)->text());
        }
        return texts;
    }

    // The one checked option, -1 for none, -2 when more than one is checked.
    int CheckedOption()
    {
        int checked = -1;
        for (int index = 0; index < 4; ++index) {
            if (Option(index)->isChecked()) {
                checked = checked == -1 ? index : -2;
            }
        }
        return checked;
    }

    bool EditingEnabled()
    {
        bool allEnabled = true;
        bool anyEnabled = false;
        for (int index = 0; index < 5; ++index) {
            allEnabled = allEnabled && Box(index)->isEnabled();
            anyEnabled = anyEnabled || Box(index)->isEnabled();
        }
        for (int index = 0; index < 4; ++index) {
            allEnabled = allEnabled && Option(index)->isEnabled();
            anyEnabled = anyEnabled || Option(index)->isEnabled();
        }
        if (allEnabled != anyEnabled) {
            qWarning("some editing controls are enabled and some are not");
        }
        return allEnabled;
    }

    // Chooses an entry as the user does, with the keyboard on the focused list.
    void Choose(int position)
    {
        QComboBox *const list = QuestionList();
        list->setFocus();
        while (list->currentIndex() < position) {
            QTest::keyClick(list, Qt::Key_Down);
        }
        while (list->currentIndex() > position) {
            QTest::keyClick(list, Qt::Key_Up);
        }
    }

    EditorWindow Window;
};

} // namespace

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
    void closingAsksBeforeSubstitutes();
    void closingKeepsBytesOfUntouchedQuestions();
    void enterPressesFocusedButton();

private:
    QByteArray BankFile() const;


    std::unique_ptr<TestFolder> Folder;
    FakeMessages Messenger;
};

void EditorWindowTest::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void EditorWindowTest::init()
{
    Folder = std::make_unique<TestFolder>();
    QVERIFY(Folder->IsValid());
    Messenger.Informed.clear();
    Messenger.Asked.clear();
}

void EditorWindowTest::cleanup()
{
    ExamData::FileSteps::SetHook({});
    // Tests that expect a message take it; any other message is a fault.
    QCOMPARE(Messenger.Informed, QStringList());
    QCOMPARE(Messenger.Asked, QStringList());
}

QByteArray EditorWindowTest::BankFile() const
{
    return Folder->Exists(BankName) ? Folder->Read(BankName) : QByteArray("<no file>");
}

void EditorWindowTest::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("geometry");

    QTest::newRow("QuestionLabel0") << "QuestionLabel0" << "Question #:" << Twips::Rect(0, 0, 1095, 375);
    QTest::newRow("QuestionList") << "QuestionList" << "" << Twips::Rect(840, 0, 615, 315);
    QTest::newRow("AddQuestion") << "AddQuestion" << "Add Question" << Twips::Rect(1440, 0, 1215, 375);
    QTest::newRow("DeleteQuestion") << "DeleteQuestion" << "Delete Last Ques." << Twips::Rect(2640, 0, 1575, 375);
    QTest::newRow("QuestionLabel1") << "QuestionLabel1" << "Question" << Twips::Rect(0, 480, 855, 255);
    QTest::newRow("Answer0") << "Answer0" << "" << Twips::Rect(840, 480, 3015, 285);
    QTest::newRow("QuestionLabel2") << "QuestionLabel2" << "Answer 1:" << Twips::Rect(0, 960, 855, 255);
    QTest::newRow("Answer1") << "Answer1" << "" << Twips::Rect(840, 960, 3015, 285);
    QTest::newRow("CorrectAnswerLabel0") << "CorrectAnswerLabel0" << "Option1" << Twips::Rect(3960, 960, 255, 255);
    QTest::newRow("QuestionLabel3") << "QuestionLabel3" << "Answer 2:" << Twips::Rect(0, 1440, 855, 255);
    QTest::newRow("Answer2") << "Answer2" << "" << Twips::Rect(840, 1440, 3015, 285);
    QTest::newRow("CorrectAnswerLabel1") << "CorrectAnswerLabel1" << "Option1" << Twips::Rect(3960, 1440, 255, 255);
    QTest::newRow("QuestionLabel4") << "QuestionLabel4" << "Answer 3:" << Twips::Rect(0, 1920, 855, 255);
    QTest::newRow("Answer3") << "Answer3" << "" << Twips::Rect(840, 1920, 3015, 285);
    QTest::newRow("CorrectAnswerLabel2") << "CorrectAnswerLabel2" << "Option1" << Twips::Rect(3960, 1920, 255, 255);
    QTest::newRow("QuestionLabel5") << "QuestionLabel5" << "Answer 4:" << Twips::Rect(0, 2400, 855, 255);
    QTest::newRow("Answer4") << "Answer4" << "" << Twips::Rect(840, 2400, 3015, 285);
    QTest::newRow("CorrectAnswerLabel3") << "CorrectAnswerLabel3" << "Option1" << Twips::Rect(3960, 2400, 255, 255);
}

void EditorWindowTest::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, geometry);

    Editor editor(*Folder, Messenger);
    QWidget *const control = editor.Window.findChild<QWidget *>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->geometry(), geometry);
    if (auto *const label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto *const button = qobject_cast<QAbstractButton *>(control)) {
        QCOMPARE(button->text(), caption);
    }
}

void EditorWindowTest::windowAtStart()
{
    Editor editor(*Folder, Messenger);
    QCOMPARE(editor.Window.windowTitle(), QStringLiteral("Quizsmith"));
    QCOMPARE(editor.Window.size(), Twips::Size(4305, 2850));
    QCOMPARE(editor.Window.focusWidget(), editor.Button("AddQuestion"));
    QVERIFY(!editor.QuestionList()->isEditable());

    // The options are too narrow for their caption to show beside the mark.
    for (int index = 0; index < 4; ++index) {
        QRadioButton *const option = editor.Option(index);
        QStyleOptionButton styleOption;
        styleOption.initFrom(option);
        const QRect caption = option->style()->subElementRect(QStyle::SE_RadioButtonContents, &styleOption, option);
        QVERIFY2(caption.left() >= option->width(), qPrintable(QStringLiteral("caption starts at %1").arg(caption.left())));
    }
}

void EditorWindowTest::tabOrder()
{
    Editor editor(*Folder, Messenger);
    QStringList order;
    for (QWidget *widget = editor.Window.nextInFocusChain(); widget != &editor.Window;
         widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus) {
            order.append(widget->objectName());
        }
    }
    const qsizetype start = order.indexOf(QStringLiteral("AddQuestion"));
    QVERIFY(start >= 0);
    order = order.mid(start) + order.first(start);

    QCOMPARE(order,
        QStringList({"AddQuestion", "Answer0", "Answer1", "Answer2", "Answer3", "Answer4", "CorrectAnswerLabel0",
            "CorrectAnswerLabel1", "CorrectAnswerLabel2", "CorrectAnswerLabel3", "QuestionList", "DeleteQuestion"}));
}

void EditorWindowTest::accessibleNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accessibleName");

    QTest::newRow("QuestionList") << "QuestionList" << "Question #:";
    QTest::newRow("Answer0") << "Answer0" << "Question";
    QTest::newRow("Answer1") << "Answer1" << "Answer 1:";
    QTest::newRow("Answer4") << "Answer4" << "Answer 4:";
    QTest::newRow("CorrectAnswerLabel0") << "CorrectAnswerLabel0" << "Answer 1 is correct";
    QTest::newRow("CorrectAnswerLabel3") << "CorrectAnswerLabel3" << "Answer 4 is correct";
}

void EditorWindowTest::accessibleNames()
{
    QFETCH(QString, name);
    QFETCH(QString, accessibleName);

    Editor editor(*Folder, Messenger);
    QWidget *const control = editor.Window.findChild<QWidget *>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->accessibleName(), accessibleName);
}

void EditorWindowTest::openingWithoutFile()
{
    Editor editor(*Folder, Messenger);
    QVERIFY(!Folder->Exists(BankName));
    QCOMPARE(editor.Entries(), QStringList());
    QCOMPARE(editor.QuestionList()->currentIndex(), -1);
    QCOMPARE(editor.BoxTexts(), NoTexts);
    QCOMPARE(editor.CheckedOption(), -1);
    QVERIFY(!editor.EditingEnabled());

    QTest::mouseClick(editor.Button("AddQuestion"), Qt::LeftButton);
    QCOMPARE(editor.Entries(), QStringList{"1"});
    QCOMPARE(editor.QuestionList()->currentIndex(), 0);
    QCOMPARE(editor.BoxTexts(), NoTexts);
    QCOMPARE(editor.CheckedOption(), 0);
    QVERIFY(editor.EditingEnabled());

    QVERIFY(editor.Window.close());
    QCOMPARE(BankFile(), QByteArray::fromHex("0100" "0000" "0000" "0000" "0000" "0000" "00"));
}

void EditorWindowTest::openingThreeQuestions()
{
    QVERIFY(Folder->Write(BankName, BankBytes(NumberedBank(3))));
    Editor editor(*Folder, Messenger);
    QCOMPARE(editor.Entries(), NumberTexts(3));
    QCOMPARE(editor.QuestionList()->currentIndex(), 0);
    QCOMPARE(editor.BoxTexts(), Texts(Numbered(1)));
    QCOMPARE(editor.CheckedOption(), int(Numbered(1).CorrectAnswer));
    QVERIFY(editor.EditingEnabled());
}

void EditorWindowTest::deleteLast_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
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

    const Bank bank = NumberedBank(count);
    QVERIFY(Folder->Write(BankName, BankBytes(bank)));
    const Bank remaining = NumberedBank(qMax(count - 1, 0));
    {
        Editor editor(*Folder, Messenger);
        if (selected >= 0) {
            editor.Choose(selected);
        }
        const QStringList shown = editor.BoxTexts();
        const int shownOption = editor.CheckedOption();

        QTest::mouseClick(editor.Button("DeleteQuestion"), Qt::LeftButton);
        QCOMPARE(editor.Entries(), NumberTexts(int(remaining.size())));
        QCOMPARE(editor.QuestionList()->currentIndex(), selectedAfter);
        QCOMPARE(editor.BoxTexts(), shown);
        QCOMPARE(editor.CheckedOption(), shownOption);
        QCOMPARE(editor.EditingEnabled(), selectedAfter >= 0);

        if (selectedAfter < 0 && !remaining.empty()) {
            editor.Choose(0);
            QCOMPARE(editor.BoxTexts(), Texts(remaining[0]));
            QVERIFY(editor.EditingEnabled());
        }

        QVERIFY(editor.Window.close());
        QCOMPARE(BankFile(), BankBytes(remaining));
    }
    Editor reopened(*Folder, Messenger);
    QCOMPARE(reopened.Entries(), NumberTexts(int(remaining.size())));
    QCOMPARE(reopened.QuestionList()->currentIndex(), remaining.empty() ? -1 : 0);
}

void EditorWindowTest::addAfterDelete()
{
    QVERIFY(Folder->Write(BankName, BankBytes(NumberedBank(2))));
    Editor editor(*Folder, Messenger);
    editor.Choose(1);
    QTest::mouseClick(editor.Button("DeleteQuestion"), Qt::LeftButton);
    QTest::mouseClick(editor.Button("AddQuestion"), Qt::LeftButton);

    QCOMPARE(editor.Entries(), NumberTexts(2));
    QCOMPARE(editor.QuestionList()->currentIndex(), 1);
    QCOMPARE(editor.BoxTexts(), NoTexts);
    QCOMPARE(editor.CheckedOption(), 0);
    QVERIFY(editor.Window.close());
    QCOMPARE(BankFile(), BankBytes({Numbered(1), QuestionRecord{}}));
}

// The new question goes to the end, whatever was selected.
void EditorWindowTest::addTenth()
{
    QVERIFY(Folder->Write(BankName, BankBytes(NumberedBank(9))));
    Editor editor(*Folder, Messenger);
    editor.Choose(4);
    QTest::mouseClick(editor.Button("AddQuestion"), Qt::LeftButton);

    QCOMPARE(editor.Entries(), NumberTexts(10));
    QCOMPARE(editor.QuestionList()->currentIndex(), 9);
    QCOMPARE(editor.QuestionList()->currentText(), QStringLiteral("10"));
    QCOMPARE(editor.BoxTexts(), NoTexts);
    QVERIFY(editor.Window.close());
    Bank expected = NumberedBank(9);
    expected.emplace_back();
    QCOMPARE(BankFile(), BankBytes(expected));
}

// Adding and removing entries change no selection of their own, also where the list was empty or
// loses its selected entry; only selecting the new entry does. The list's rows stay consistent
// with what it announces to its views.
void EditorWindowTest::listChangesSelectOnlyTheNewEntry()
{
    QVERIFY(Folder->Write(BankName, BankBytes(NumberedBank(2))));
    Editor editor(*Folder, Messenger);
    QComboBox *const list = editor.QuestionList();
    const QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy clicks(list, &QComboBox::currentIndexChanged);
    editor.Choose(1);
    clicks.clear();

    QPushButton *const add = editor.Button("AddQuestion");
    QPushButton *const remove = editor.Button("DeleteQuestion");
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(list->currentIndex(), -1);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(editor.Entries(), QStringList());
    QCOMPARE(clicks.count(), 0);

    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(editor.Entries(), NumberTexts(2));
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(0).at(0).toInt(), 0);
    QCOMPARE(clicks.at(1).at(0).toInt(), 1);

    editor.Choose(0);
    clicks.clear();
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(editor.Entries(), NumberTexts(1));
    QCOMPARE(list->currentIndex(), 0);
    QCOMPARE(clicks.count(), 0);
}

void EditorWindowTest::editText_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < 5; ++index) {
        QTest::addRow("Answer%d", index) << index;
    }
}

// Typing into a box of question 2 reaches that record at once: choosing question 1 and then 2
// again shows it, and closing saves it into the field of that box.
void EditorWindowTest::editText()
{
    QFETCH(int, index);

    QVERIFY(Folder->Write(BankName, BankBytes(NumberedBank(3))));
    Editor editor(*Folder, Messenger);
    editor.Choose(1);
    QTest::keyClicks(editor.Box(index), QStringLiteral(" edited"));

    editor.Choose(0);
    QCOMPARE(editor.BoxTexts(), Texts(Numbered(1)));
    editor.Choose(1);
    QStringList shown = Texts(Numbered(2));
    shown[index] += QStringLiteral(" edited");
    QCOMPARE(editor.BoxTexts(), shown);

    QVERIFY(editor.Window.close());
    Bank expected = NumberedBank(3);
    std::string &field = index == 0 ? expected[1].QuestionText : expected[1].AnswerText[index - 1];
    field += " edited";
    QCOMPARE(BankFile(), BankBytes(expected));
}

void EditorWindowTest::markCorrectAnswer_data()
{
    QTest::addColumn<int>("index");
    for (int index = 0; index < 4; ++index) {
        QTest::addRow("beside Answer %d", index + 1) << index;
    }
}

void EditorWindowTest::markCorrectAnswer()
{
    QFETCH(int, index);

    QVERIFY(Folder->Write(BankName, BankBytes(NumberedBank(3))));
    Editor editor(*Folder, Messenger);
    editor.Choose(2);
    QRadioButton *const option = editor.Option(index);
    QTest::mouseClick(option, Qt::LeftButton, {}, option->rect().center());
    QCOMPARE(editor.CheckedOption(), index);

    editor.Choose(0);
    QCOMPARE(editor.CheckedOption(), int(Numbered(1).CorrectAnswer));
    editor.Choose(2);
    QCOMPARE(editor.CheckedOption(), index);

    QVERIFY(editor.Window.close());
    Bank expected = NumberedBank(3);
    expected[2].CorrectAnswer = static_cast<std::uint8_t>(index);
    QCOMPARE(BankFile(), BankBytes(expected));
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
    const QByteArray original = BankBytes(bank);
    QVERIFY(Folder->Write(BankName, original));

    Editor editor(*Folder, Messenger);
    for (const int position : {3, 1, 2, 0, 3, 2}) {
        editor.Choose(position);
        QCOMPARE(editor.BoxTexts(), Texts(bank[position]));
        QCOMPARE(editor.CheckedOption(), int(bank[position].CorrectAnswer));
    }
    QVERIFY(editor.Window.close());
    QCOMPARE(BankFile(), original);
}

void EditorWindowTest::closingAlwaysReplacesFile_data()
{
    QTest::addColumn<QByteArray>("opened");

    QTest::newRow("no file, empty bank") << QByteArray();
    QTest::newRow("empty bank, file deleted meanwhile") << QByteArray::fromHex("0000");
    QTest::newRow("two questions, file deleted meanwhile") << BankBytes(NumberedBank(2));
}

// Closing without an edit still writes the bank as the window holds it, without a question when
// nobody else has saved one since: a file deleted meanwhile holds nobody's edits.
void EditorWindowTest::closingAlwaysReplacesFile()
{
    QFETCH(QByteArray, opened);

    if (!opened.isEmpty()) {
        QVERIFY(Folder->Write(BankName, opened));
    }
    Editor editor(*Folder, Messenger);
    Folder->Remove(BankName);
    QVERIFY(editor.Window.close());
    QCOMPARE(BankFile(), opened.isEmpty() ? QByteArray::fromHex("0000") : opened);
}

void EditorWindowTest::savedMeanwhileAsks_data()
{
    QTest::addColumn<QByteArray>("opened");
    QTest::addColumn<bool>("replace");

    QTest::newRow("No keeps the other's bank") << BankBytes(NumberedBank(2)) << false;
    QTest::newRow("Yes replaces it") << BankBytes(NumberedBank(2)) << true;
    QTest::newRow("no bank at opening, No") << QByteArray() << false;
    QTest::newRow("no bank at opening, Yes") << QByteArray() << true;
}

// Two windows on one bank: the first to close saves; the second asks before it replaces the
// first one's bank, and closes either way.
void EditorWindowTest::savedMeanwhileAsks()
{
    QFETCH(QByteArray, opened);
    QFETCH(bool, replace);

    if (!opened.isEmpty()) {
        QVERIFY(Folder->Write(BankName, opened));
    }
    Editor first(*Folder, Messenger);
    Editor second(*Folder, Messenger);
    QTest::mouseClick(first.Button("AddQuestion"), Qt::LeftButton);
    first.Box(0)->setText(QStringLiteral("first"));
    QTest::mouseClick(second.Button("AddQuestion"), Qt::LeftButton);
    second.Box(0)->setText(QStringLiteral("second"));

    QVERIFY(first.Window.close());
    QCOMPARE(Messenger.Asked, QStringList());
    const QByteArray firstBank = BankFile();
    Messenger.Answers = {replace};
    QVERIFY(second.Window.close());

    QCOMPARE(Messenger.Asked.size(), 1);
    const QString question = Messenger.Asked.takeFirst();
    QVERIFY2(question.contains(QStringLiteral("saved by another window or program"))
                 && question.contains(Folder->Path()) && question.contains(QStringLiteral("lost")),
             qPrintable(question));
    Bank expected = NumberedBank(opened.isEmpty() ? 0 : 2);
    expected.push_back(QuestionRecord{replace ? "second" : "first", {}, 0});
    QCOMPARE(BankFile(), BankBytes(expected));
    if (!replace) {
        QCOMPARE(BankFile(), firstBank);
    }
}

void EditorWindowTest::correctAnswerOutOfRange_data()
{
    QTest::addColumn<int>("marked");
    QTest::addColumn<int>("stored");

    QTest::newRow("kept when no answer is marked") << -1 << 7;
    QTest::newRow("replaced when an answer is marked") << 1 << 1;
}

void EditorWindowTest::correctAnswerOutOfRange()
{
    QFETCH(int, marked);
    QFETCH(int, stored);

    Bank bank = NumberedBank(2);
    bank[0].CorrectAnswer = 7;
    QVERIFY(Folder->Write(BankName, BankBytes(bank)));

    Editor editor(*Folder, Messenger);
    QCOMPARE(editor.BoxTexts(), Texts(bank[0]));
    QCOMPARE(editor.CheckedOption(), -1);
    editor.Choose(1);
    QCOMPARE(editor.CheckedOption(), int(bank[1].CorrectAnswer));
    editor.Choose(0);
    QCOMPARE(editor.CheckedOption(), -1);
    if (marked >= 0) {
        QTest::mouseClick(editor.Option(marked), Qt::LeftButton, {}, editor.Option(marked)->rect().center());
        QCOMPARE(editor.CheckedOption(), marked);
    }

    QVERIFY(editor.Window.close());
    bank[0].CorrectAnswer = static_cast<std::uint8_t>(stored);
    QCOMPARE(BankFile(), BankBytes(bank));
}

void EditorWindowTest::addStopsAtLargestBank()
{
    const QByteArray largest = BankBytes(Bank(ExamData::MaxQuestionCount));
    QVERIFY(Folder->Write(BankName, largest));
    Editor editor(*Folder, Messenger);
    QPushButton *const add = editor.Button("AddQuestion");
    QCOMPARE(editor.QuestionList()->count(), ExamData::MaxQuestionCount);
    QCOMPARE(editor.QuestionList()->itemText(ExamData::MaxQuestionCount - 1), QStringLiteral("32767"));
    QVERIFY(!add->isEnabled());

    QTest::mouseClick(editor.Button("DeleteQuestion"), Qt::LeftButton);
    QVERIFY(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(editor.QuestionList()->count(), ExamData::MaxQuestionCount);
    QVERIFY(!add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    QCOMPARE(editor.QuestionList()->count(), ExamData::MaxQuestionCount);

    QVERIFY(editor.Window.close());
    QCOMPARE(BankFile(), largest);
}

void EditorWindowTest::saveFailureKeepsWindowOpen_data()
{
    QTest::addColumn<int>("failingStep");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("edit");

    using ExamData::FileSteps::Step;
    QTest::newRow("read-only folder") << int(Step::Open) << EROFS << QString::fromLocal8Bit(std::strerror(EROFS))
                                      << "Q1 edited";
    QTest::newRow("disk full") << int(Step::Write) << ENOSPC << QString::fromLocal8Bit(std::strerror(ENOSPC))
                               << "Q1 edited";
    QTest::newRow("replacing refused") << int(Step::Rename) << EACCES << QString::fromLocal8Bit(std::strerror(EACCES))
                                       << "Q1 edited";
    QTest::newRow("text too long for the file") << -1 << 0 << "questions.dat" << QString(40000, QLatin1Char('x'));
}

// A bank that cannot be saved keeps the window open with every edit and the old file as it was;
// once the cause is gone, closing saves the edits.
void EditorWindowTest::saveFailureKeepsWindowOpen()
{
    QFETCH(int, failingStep);
    QFETCH(int, error);
    QFETCH(QString, reason);
    QFETCH(QString, edit);

    const QByteArray original = BankBytes(NumberedBank(2));
    QVERIFY(Folder->Write(BankName, original));
    Editor editor(*Folder, Messenger);
    editor.Box(0)->setText(edit);
    if (failingStep >= 0) {
        ExamData::FileSteps::SetHook([failingStep, error](ExamData::FileSteps::Step step, const std::string &) {
            return int(step) == failingStep ? error : 0;
        });
    }

    QVERIFY(!editor.Window.close());
    QVERIFY(editor.Window.isVisible());
    QCOMPARE(Messenger.Asked.size(), 1);
    const QString message = Messenger.Asked.takeFirst();
    QVERIFY2(message.contains(reason) && message.contains(QStringLiteral("lost")), qPrintable(message));
    QCOMPARE(BankFile(), original);
    QCOMPARE(editor.Box(0)->text(), edit);

    ExamData::FileSteps::SetHook({});
    if (failingStep < 0) {
        editor.Box(0)->setText(QStringLiteral("Q1 edited"));
    }
    QVERIFY(editor.Window.close());
    Bank expected = NumberedBank(2);
    expected[0].QuestionText = "Q1 edited";
    QCOMPARE(BankFile(), BankBytes(expected));
}

// Answering No to keeping the window open closes it without saving: the old bank stays.
void EditorWindowTest::saveFailureLetsWindowClose()
{
    const QByteArray original = BankBytes(NumberedBank(2));
    QVERIFY(Folder->Write(BankName, original));
    Editor editor(*Folder, Messenger);
    editor.Box(0)->setText(QStringLiteral("Q1 edited"));
    ExamData::FileSteps::SetHook([](ExamData::FileSteps::Step step, const std::string &) {
        return step == ExamData::FileSteps::Step::Rename ? EACCES : 0;
    });
    Messenger.Answers = {false};

    QVERIFY(editor.Window.close());
    QCOMPARE(Messenger.Asked.size(), 1);
    Messenger.Asked.clear();
    QCOMPARE(BankFile(), original);
}

void EditorWindowTest::unreadableBankIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("failOpen");

    QTest::newRow("one byte") << QByteArray::fromHex("01") << false;
    QTest::newRow("negative count") << QByteArray::fromHex("ffff") << false;
    QTest::newRow("count beyond the records") << QByteArray::fromHex("0200" "0000000000000000000000") << false;
    QTest::newRow("text past the end") << QByteArray::fromHex("0100" "0500" "6162") << false;
    QTest::newRow("file cannot be opened") << BankBytes(NumberedBank(2)) << true;
}

// A bank that cannot be read is reported and left as it is: the window opens without questions,
// takes none, and closes without writing over the file.
void EditorWindowTest::unreadableBankIsLeftAlone()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, failOpen);

    QVERIFY(Folder->Write(BankName, bytes));
    if (failOpen) {
        ExamData::FileSteps::SetHook([](ExamData::FileSteps::Step step, const std::string &) {
            return step == ExamData::FileSteps::Step::Open ? EACCES : 0;
        });
    }
    Editor editor(*Folder, Messenger);
    ExamData::FileSteps::SetHook({});

    QCOMPARE(Messenger.Informed.size(), 1);
    const QString message = Messenger.Informed.takeFirst();
    QVERIFY2(message.contains(QStringLiteral("questions.dat")), qPrintable(message));
    QCOMPARE(editor.Entries(), QStringList());
    QVERIFY(!editor.EditingEnabled());
    QVERIFY(!editor.Button("AddQuestion")->isEnabled());

    QVERIFY(editor.Window.close());
    QCOMPARE(BankFile(), bytes);
}

namespace {

const QString CutOff = QStringLiteral("shows cut off in the exam");

QString LongText(int length)
{
    return QStringLiteral("Which of these drugs is taken once a day? ").repeated(10).left(length);
}

QString Unkept(const char *characters)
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
    QTest::newRow("code page letters") << 1 << QString::fromUtf8("Zoë, Œuvre, 5 €") << QString();
    QTest::newRow("letters of another code page") << 1 << QString::fromUtf8("Łódź") << Unkept("“Ł”, “ź”");
    QTest::newRow("symbols") << 2 << QString::fromUtf8("≥ 5 mg → stop") << Unkept("“≥”, “→”");
    QTest::newRow("tab and escape") << 3 << QStringLiteral("5\tmg\x1b") << Unkept("U+0009, U+001B");
    QTest::newRow("question fits") << 0 << LongText(60) << QString();
    QTest::newRow("question too long") << 0 << LongText(300) << CutOff;
    QTest::newRow("first answer fits") << 1 << LongText(60) << QString();
    QTest::newRow("last answer runs under Go") << 4 << LongText(60) << CutOff;
    QTest::newRow("both") << 4 << LongText(300) + QString::fromUtf8("→") << Unkept("“→”") + "\n" + CutOff;
}

// The marks follow the text as it is typed: they come with the problem and go with it.
void EditorWindowTest::marks()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, problems);

    QVERIFY(Folder->Write(BankName, BankBytes(NumberedBank(1))));
    Editor editor(*Folder, Messenger);
    QLineEdit *const edit = editor.Box(box);
    const auto markShown = [edit] {
        const QAction *const mark = edit->findChild<QAction *>(QStringLiteral("Mark"));
        return mark != nullptr && mark->isVisible();
    };
    edit->setText(text);
    QCOMPARE(edit->toolTip(), problems);
    QCOMPARE(markShown(), !problems.isEmpty());

    edit->setText(QStringLiteral("A1"));
    QCOMPARE(edit->toolTip(), QString());
    QVERIFY(!markShown());
    QVERIFY(editor.Window.close());
}

// Closing asks before characters become "?"; No keeps the window open and the file as it was,
// Yes saves the texts as the file keeps them.
void EditorWindowTest::closingAsksBeforeSubstitutes()
{
    const QByteArray original = BankBytes(NumberedBank(3));
    QVERIFY(Folder->Write(BankName, original));
    Editor editor(*Folder, Messenger);
    editor.Choose(1);
    editor.Box(2)->setText(QString::fromUtf8("Łukasz\tDvořák"));
    editor.Choose(2);
    editor.Box(0)->setText(QString::fromUtf8("Q3 →"));

    Messenger.Answers = {false, true};
    QVERIFY(!editor.Window.close());
    QVERIFY(editor.Window.isVisible());
    QCOMPARE(BankFile(), original);
    QVERIFY(editor.Window.close());

    QCOMPARE(Messenger.Asked.size(), 2);
    const QString question = Messenger.Asked.takeFirst();
    QCOMPARE(question, QString::fromUtf8("Questions 2, 3 hold characters that the question bank cannot keep: "
                                         "“Ł”, U+0009, “ř”, “→”.\n\nSaved now, they become \"?\", and "
                                         "control characters are left out. Save the questions so?"));
    Messenger.Asked.clear();
    Bank expected = NumberedBank(3);
    expected[1].AnswerText[1] = "?ukaszDvo?ák";
    expected[2].QuestionText = "Q3 ?";
    QCOMPARE(BankFile(), BankBytes(expected));
}

// Bytes the exam would show as something the bank cannot keep (a control character, a byte the
// code page leaves undefined) stay as they are in a question that was only shown, without a
// question before saving; an edited question beside it is saved as edited.
void EditorWindowTest::closingKeepsBytesOfUntouchedQuestions()
{
    Bank bank = NumberedBank(3);
    bank[0].QuestionText = "Q1\x01";
    bank[0].AnswerText[2] = "A\u0081";
    QVERIFY(Folder->Write(BankName, BankBytes(bank)));
    Editor editor(*Folder, Messenger);
    editor.Choose(0);
    editor.Choose(2);
    editor.Box(0)->setText(QStringLiteral("Q3 edited"));

    QVERIFY(editor.Window.close());
    QVERIFY(Messenger.Asked.isEmpty());
    bank[2].QuestionText = "Q3 edited";
    QCOMPARE(BankFile(), BankBytes(bank));
}

void EditorWindowTest::enterPressesFocusedButton()
{
    QVERIFY(Folder->Write(BankName, BankBytes(NumberedBank(2))));
    Editor editor(*Folder, Messenger);
    QVERIFY(QTest::qWaitForWindowActive(&editor.Window));

    QPushButton *const add = editor.Button("AddQuestion");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(editor.Entries(), NumberTexts(3));
    QPushButton *const remove = editor.Button("DeleteQuestion");
    remove->setFocus();
    QTest::keyClick(remove, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(remove, Qt::Key_Return);
    QCOMPARE(editor.Entries(), NumberTexts(1));
    QVERIFY(editor.Window.close());
}

QTEST_MAIN(EditorWindowTest)
#include "EditorWindowTest.moc"
