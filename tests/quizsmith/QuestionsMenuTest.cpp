/*
 * Drives Quizsmith's import and export actions inside the test process, over a bank that starts
 * with one question. A test writes an input file and sets what the scripted file dialog and
 * message box will answer, and both must be set before the action is triggered, because the action
 * asks for them while it runs. The outcome is then read from what those two recorded, from the
 * window's bank and from the exported file. The data functions hand their rows to the test of the
 * same name, matched by the column names that QFETCH repeats.
 */
#include "QuestionsMenu.h"
#include "EditorWindow.h"
#include "MenuFixture.h"
#include "QuestionBankFile.h"
#include "WindowDrivers.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using ExamData::QuestionRecord;

namespace {

const QString TextFilter = QStringLiteral("Question text (*.txt)");
const QString GiftFilter = QStringLiteral("GIFT (*.gift *.txt)");

// The correct answer counts from 0, so 1 means "b". Expected counts below start from this one
// question: an import of two leaves 3.
const QuestionRecord First{"First?", {"a", "b", "c", "d"}, 1};

// One test's Quizsmith with its menu, over a data folder whose bank holds the one question First,
// with message boxes and file choices the test drives.
class QuizsmithMenu : public MenuFixture<EditorWindow> {
public:
    QuizsmithMenu()
        : MenuFixture([](const TestFolder &folder) {
            // Saved in the callback handed to the base class, because this constructor's own body
            // runs only after the base has made the window.
            ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), {First});
        })
    {
        new QuestionsMenu(window, folder.dataFolder(), messages, files);
    }

    // The numbers the question list offers.
    QStringList numbers() const
    {
        // Read from the list widget and not from the bank, so a test notices a list that was not
        // refreshed after an import. The labels count from 1.
        const auto *const list = EditorDriver(window).questionList();
        QStringList numbers;
        for (int row = 0; row < list->count(); ++row)
            numbers << list->itemText(row);
        return numbers;
    }
};

} // namespace

class QuestionsMenuTest : public QObject {
    Q_OBJECT

private slots:
    void contextMenu_data();
    void contextMenu();
    void menuBar();
    void keyboardContextMenu();
    void importFromTheTextBox();
    void importRefused();
    void unsupportedAsked_data();
    void unsupportedAsked();
    void formOfTheFile_data();
    void formOfTheFile();
    void nothingTheBankCanHold_data();
    void nothingTheBankCanHold();
    void exportBank();
};

void QuestionsMenuTest::contextMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");

    // The text ends in the single character U+2026, not in three full stops, and is compared as
    // such.
    QTest::newRow("import") << "ImportQuestions"
                            << "Import questions\u2026" << QKeySequence(QStringLiteral("Ctrl+I"));
    QTest::newRow("export") << "ExportQuestions"
                            << "Export questions\u2026" << QKeySequence(QStringLiteral("Ctrl+Shift+E"));
}

void QuestionsMenuTest::contextMenu()
{
    QuizsmithMenu quizsmith;
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);

    verifyContextAction(quizsmith.window, name, text, shortcut);
}

void QuestionsMenuTest::menuBar()
{
    QuizsmithMenu quizsmith;
    verifyMenuBar(quizsmith.window, {"ImportQuestions", "ExportQuestions"}, quizsmith.messages.informed);
    // Both divisions come out even: the expected client area is 287 by 190.
    verifyClientArea(quizsmith.window, QSize(4305 / 15, 2850 / 15));
    verifyQuitKey(quizsmith.window);
}

// From a button; a text box opens its own menu of editing commands.
void QuestionsMenuTest::keyboardContextMenu()
{
    QuizsmithMenu quizsmith;
    // Found by its object name, so renaming the button in the window needs the same change here.
    auto *const add = quizsmith.window.findChild<QWidget *>(QStringLiteral("AddQuestion"));
    verifyKeyboardContextMenu(quizsmith.window, *add, QStringLiteral("ImportQuestions"));
}

// The shortcut works while a text box has the focus; the imported questions follow the bank's
// and the first of them is shown.
void QuestionsMenuTest::importFromTheTextBox()
{
    QuizsmithMenu quizsmith;
    // In the first question "+" marks the second answer, so its correct answer is position 1; that
    // is checked in the bank further down. The empty line separates the two questions.
    QVERIFY(quizsmith.folder.write(QStringLiteral("new.txt"),
                                   "Q: Second?\n- x\n+ y\n- z\n- w\n\nQ: Third?\n+ 1\n- 2\n- 3\n- 4\n"));
    quizsmith.files.chosen = quizsmith.folder.filePath(QStringLiteral("new.txt"));
    quizsmith.files.filterToChoose = TextFilter;
    // Focus and shortcuts need a window that is on screen, so the test waits for it before it
    // sends the key to the text box.
    quizsmith.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&quizsmith.window));
    auto *const question = EditorDriver(quizsmith.window).box(0);
    question->setFocus();
    QTest::keyClick(question, Qt::Key_I, Qt::ControlModifier);

    // The dialog was opened exactly once; its title lacks the ellipsis of the menu text.
    QCOMPARE(quizsmith.files.asked, QStringList{QStringLiteral("Import questions")});
    QVERIFY(quizsmith.messages.informed.isEmpty());
    QCOMPARE(quizsmith.numbers(), (QStringList{"1", "2", "3"}));
    // The box now shows the bank's second question, the first of the two that came in, and not the
    // one shown before.
    QCOMPARE(question->text(), QStringLiteral("Second?"));
    QCOMPARE(quizsmith.window.bank().count(), 3);
    QCOMPARE(quizsmith.window.bank().at(1).correctAnswer, 1);
    // The question already in the bank keeps its place and its content.
    QVERIFY(quizsmith.window.bank().at(0) == First);
}

void QuestionsMenuTest::importRefused()
{
    QuizsmithMenu quizsmith;
    QVERIFY(quizsmith.folder.write(QStringLiteral("new.txt"), "Q: Second?\n- x\n- y\n- z\n- w\n"));
    quizsmith.files.chosen = quizsmith.folder.filePath(QStringLiteral("new.txt"));
    quizsmith.files.filterToChoose = TextFilter;
    quizsmith.action(QStringLiteral("ImportQuestions"))->trigger();
    QCOMPARE(quizsmith.messages.informed.size(), 1);
    QVERIFY(quizsmith.messages.informed[0].startsWith(QStringLiteral("Nothing was imported")));
    QVERIFY(quizsmith.messages.informed[0].contains(
        quizsmith.files.chosen + QStringLiteral(":1: the question has no answer marked \"+\" as correct")));
    // Still the one question from the start: a file with a problem adds nothing.
    QCOMPARE(quizsmith.window.bank().count(), 1);
}

void QuestionsMenuTest::unsupportedAsked_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");

    // The file holds one question the bank can take and one it cannot. Yes adds the first to the
    // bank's one, giving 2; no leaves 1.
    QTest::newRow("yes imports the others") << true << 2;
    QTest::newRow("no imports nothing") << false << 1;
}

void QuestionsMenuTest::unsupportedAsked()
{
    QuizsmithMenu quizsmith;
    QFETCH(bool, answer);
    QFETCH(int, questions);

    QVERIFY(quizsmith.folder.write(QStringLiteral("new.txt"), "Sky is blue {T}\n\nOk {=a ~b ~c ~d}\n"));
    quizsmith.files.chosen = quizsmith.folder.filePath(QStringLiteral("new.txt"));
    quizsmith.files.filterToChoose = GiftFilter;
    // Set before the trigger, since the question is asked and answered while the action runs.
    quizsmith.messages.answer = answer;
    quizsmith.action(QStringLiteral("ImportQuestions"))->trigger();
    QCOMPARE(quizsmith.messages.asked.size(), 1);
    QVERIFY(quizsmith.messages.asked[0].contains(QStringLiteral(":1: a true-false question")));
    QCOMPARE(quizsmith.window.bank().count(), questions);
}

void QuestionsMenuTest::formOfTheFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("asked");

    // The first question has a title, feedback on an answer and general feedback; the second is
    // HTML. The message counts questions, not pieces, so two pieces of feedback in one question
    // still read "1 question".
    const QByteArray gift("::One:: Ok? {=a#right ~b ~c ~d ####fine}\n\n[html]<b>Two</b> {~a =b ~c ~d}\n");
    // The %1 stays in the row, because the path is known only once the test has its folder;
    // formOfTheFile fills it in.
    const QString dropped =
        QStringLiteral("The bank has no place for some of what %1 holds: feedback dropped "
                       "from 1 question; titles dropped from 1 question; HTML turned into "
                       "plain text in 1 question.\n\nImport 2 questions?");
    QTest::newRow(".gift under the text filter") << "new.gift" << TextFilter << gift << dropped;
    QTest::newRow(".txt under the GIFT filter") << "new.txt" << GiftFilter << gift << dropped;
    // The text form loses nothing here, so no message is expected; the empty string stands for
    // that.
    QTest::newRow(".txt under the text filter")
        << "new.txt" << TextFilter << QByteArray("Q: Ok?\n+ a\n- b\n- c\n- d\n\nQ: Two\n- a\n+ b\n- c\n- d\n")
        << "";
}

// A ".gift" file is GIFT whichever file type the dialog shows; what its questions lose is asked
// about once, in the right number.
void QuestionsMenuTest::formOfTheFile()
{
    QuizsmithMenu quizsmith;
    QFETCH(QString, file);
    QFETCH(QString, filter);
    QFETCH(QByteArray, text);
    QFETCH(QString, asked);

    QVERIFY(quizsmith.folder.write(file, text));
    quizsmith.files.chosen = quizsmith.folder.filePath(file);
    quizsmith.files.filterToChoose = filter;
    quizsmith.action(QStringLiteral("ImportQuestions"))->trigger();
    // An empty column means an empty list, not a list with one empty message. The path is filled
    // in only where there is a message with a place for it.
    QCOMPARE(quizsmith.messages.asked,
             asked.isEmpty() ? QStringList() : QStringList{asked.arg(quizsmith.files.chosen)});
    QVERIFY(quizsmith.messages.informed.isEmpty());
    QCOMPARE(quizsmith.window.bank().count(), 3);
    // The rows differ in form and file name but hold the same two questions, so one set of checks
    // serves them: "Ok?" first, then "Two" with "b", position 1, as its correct answer.
    QCOMPARE(quizsmith.window.bank().at(1).questionText, std::string("Ok?"));
    QCOMPARE(quizsmith.window.bank().at(2).correctAnswer, 1);
}

void QuestionsMenuTest::nothingTheBankCanHold_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("listed");

    QTest::newRow("empty file") << "new.txt" << QByteArray() << "";
    // A comment line and a category line are valid GIFT but make no question, so the file counts
    // as holding none.
    QTest::newRow("comments only") << "new.gift" << QByteArray("// later\n\n$CATEGORY: drugs\n") << "";
    // The refused question is listed below the message, after an empty line and with its own line
    // number.
    QTest::newRow("only another kind") << "new.gift" << QByteArray("Sky is blue {T}\n")
                                       << "\n\n%1:1: a true-false question or one of another kind";
}

// A file without a question the bank can take changes nothing, and says so without asking.
void QuestionsMenuTest::nothingTheBankCanHold()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, text);
    QFETCH(QString, listed);

    QuizsmithMenu quizsmith;
    QVERIFY(quizsmith.folder.write(file, text));
    quizsmith.files.chosen = quizsmith.folder.filePath(file);
    quizsmith.action(QStringLiteral("ImportQuestions"))->trigger();
    QVERIFY(quizsmith.messages.asked.isEmpty());
    // The two parts are joined before arg() is called. One call replaces every %1, so the path
    // also reaches the one in `listed`.
    QCOMPARE(
        quizsmith.messages.informed,
        QStringList{(QStringLiteral("Nothing was imported: %1 holds no question the bank can hold.") + listed)
                        .arg(quizsmith.files.chosen)});
    QCOMPARE(quizsmith.numbers(), QStringList{"1"});
    // The bank has no position marked as changed, so a refused import leaves nothing to save.
    QVERIFY(quizsmith.window.bank().changedPositions().empty());
}

// The export holds the edits made so far, in the form of the chosen file type.
void QuestionsMenuTest::exportBank()
{
    QuizsmithMenu quizsmith;
    // Box 0 is the question's text and box 1 its first answer, so "a" becomes "edited". The bank
    // is not saved first: the export has to take the edit from the window.
    EditorDriver(quizsmith.window).box(1)->setText(QStringLiteral("edited"));
    quizsmith.files.chosen = quizsmith.folder.filePath(QStringLiteral("bank.gift"));
    quizsmith.files.filterToChoose = GiftFilter;
    quizsmith.action(QStringLiteral("ExportQuestions"))->trigger();
    // Compared byte for byte: "=" stands before "b", the correct answer at position 1, and "~"
    // before the others.
    QCOMPARE(quizsmith.folder.read(QStringLiteral("bank.gift")),
             QByteArray("First? {\n~edited\n=b\n~c\n~d\n}\n"));
    QCOMPARE(quizsmith.messages.informed,
             QStringList{QStringLiteral("Written to %1.").arg(quizsmith.files.chosen)});
}

// The tests use widgets, so the main function has to create a full QApplication. The .moc file is
// included because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(QuestionsMenuTest)
#include "QuestionsMenuTest.moc"
