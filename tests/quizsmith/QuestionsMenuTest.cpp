#include "EditorWindow.h"
#include "FakeFiles.h"
#include "FakeMessages.h"
#include "NamedAction.h"
#include "QuestionBankFile.h"
#include "QuestionsMenu.h"
#include "TestFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using ExamData::QuestionRecord;

namespace {

const QString TextFilter = QStringLiteral("Question text (*.txt)");
const QString GiftFilter = QStringLiteral("GIFT (*.gift *.txt)");

const QuestionRecord First{"First?", {"a", "b", "c", "d"}, 1};

// One test's Quizsmith with its menu, over a data folder whose bank holds the one question First,
// with message boxes and file choices the test drives.
class QuizsmithMenu {
public:
    QuizsmithMenu() { new QuestionsMenu(Window, Folder.Path(), Messages, Files); }

    QAction *Action(const QString &name) const { return NamedAction(Window, name); }

    // The numbers the question list offers.
    QStringList Numbers() const
    {
        const auto *const list = Window.findChild<QComboBox *>(QStringLiteral("QuestionList"));
        QStringList numbers;
        for (int row = 0; row < list->count(); ++row)
            numbers << list->itemText(row);
        return numbers;
    }

    TestFolder Folder;
    FakeMessages Messages;
    FakeFiles Files;
    EditorWindow Window{Filled(Folder), Messages};

private:
    static QString Filled(const TestFolder &folder)
    {
        ExamData::QuestionBankFile::SaveQuestionBank(folder.NativePath(), {First});
        return folder.Path();
    }
};

} // namespace

class QuestionsMenuTest : public QObject {
    Q_OBJECT

private slots:
    void contextMenu_data();
    void contextMenu();
    void importFromTheTextBox();
    void importRefused();
    void unsupportedAsked_data();
    void unsupportedAsked();
    void exportBank();
};

void QuestionsMenuTest::contextMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("import") << "ImportQuestions" << "Import questions\u2026" << QKeySequence(QStringLiteral("Ctrl+I"));
    QTest::newRow("export") << "ExportQuestions" << "Export questions\u2026"
                            << QKeySequence(QStringLiteral("Ctrl+Shift+E"));
}

void QuestionsMenuTest::contextMenu()
{
    QuizsmithMenu quizsmith;
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);

    QCOMPARE(quizsmith.Window.contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *const action = quizsmith.Action(name);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isShortcutVisibleInContextMenu());
}

// The shortcut works while a text box has the focus; the imported questions follow the bank's
// and the first of them is shown.
void QuestionsMenuTest::importFromTheTextBox()
{
    QuizsmithMenu quizsmith;
    QVERIFY(quizsmith.Folder.Write(QStringLiteral("new.txt"),
                                   "Q: Second?\n- x\n+ y\n- z\n- w\n\nQ: Third?\n+ 1\n- 2\n- 3\n- 4\n"));
    quizsmith.Files.Chosen = quizsmith.Folder.FilePath(QStringLiteral("new.txt"));
    quizsmith.Files.FilterToChoose = TextFilter;
    quizsmith.Window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&quizsmith.Window));
    auto *const question = quizsmith.Window.findChild<QLineEdit *>(QStringLiteral("Answer0"));
    question->setFocus();
    QTest::keyClick(question, Qt::Key_I, Qt::ControlModifier);

    QCOMPARE(quizsmith.Files.Asked, QStringList{QStringLiteral("Import questions")});
    QVERIFY(quizsmith.Messages.Informed.isEmpty());
    QCOMPARE(quizsmith.Numbers(), (QStringList{"1", "2", "3"}));
    QCOMPARE(question->text(), QStringLiteral("Second?"));
    QCOMPARE(quizsmith.Window.Bank().Count(), 3);
    QCOMPARE(quizsmith.Window.Bank().At(1).CorrectAnswer, 1);
    QVERIFY(quizsmith.Window.Bank().At(0) == First);
}

void QuestionsMenuTest::importRefused()
{
    QuizsmithMenu quizsmith;
    QVERIFY(quizsmith.Folder.Write(QStringLiteral("new.txt"), "Q: Second?\n- x\n- y\n- z\n- w\n"));
    quizsmith.Files.Chosen = quizsmith.Folder.FilePath(QStringLiteral("new.txt"));
    quizsmith.Files.FilterToChoose = TextFilter;
    quizsmith.Action(QStringLiteral("ImportQuestions"))->trigger();
    QCOMPARE(quizsmith.Messages.Informed.size(), 1);
    QVERIFY(quizsmith.Messages.Informed[0].startsWith(QStringLiteral("Nothing was imported")));
    QVERIFY(quizsmith.Messages.Informed[0].contains(
        quizsmith.Files.Chosen + QStringLiteral(":1: the question has no answer marked \"+\" as correct")));
    QCOMPARE(quizsmith.Window.Bank().Count(), 1);
}

void QuestionsMenuTest::unsupportedAsked_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");

    QTest::newRow("yes imports the others") << true << 2;
    QTest::newRow("no imports nothing") << false << 1;
}

void QuestionsMenuTest::unsupportedAsked()
{
    QuizsmithMenu quizsmith;
    QFETCH(bool, answer);
    QFETCH(int, questions);

    QVERIFY(quizsmith.Folder.Write(QStringLiteral("new.txt"), "Sky is blue {T}\n\nOk {=a ~b ~c ~d}\n"));
    quizsmith.Files.Chosen = quizsmith.Folder.FilePath(QStringLiteral("new.txt"));
    quizsmith.Files.FilterToChoose = GiftFilter;
    quizsmith.Messages.Answer = answer;
    quizsmith.Action(QStringLiteral("ImportQuestions"))->trigger();
    QCOMPARE(quizsmith.Messages.Asked.size(), 1);
    QVERIFY(quizsmith.Messages.Asked[0].contains(QStringLiteral(":1: a true-false question")));
    QCOMPARE(quizsmith.Window.Bank().Count(), questions);
}

// The export holds the edits made so far, in the form of the chosen file type.
void QuestionsMenuTest::exportBank()
{
    QuizsmithMenu quizsmith;
    quizsmith.Window.findChild<QLineEdit *>(QStringLiteral("Answer1"))->setText(QStringLiteral("edited"));
    quizsmith.Files.Chosen = quizsmith.Folder.FilePath(QStringLiteral("bank.gift"));
    quizsmith.Files.FilterToChoose = GiftFilter;
    quizsmith.Action(QStringLiteral("ExportQuestions"))->trigger();
    QCOMPARE(quizsmith.Folder.Read(QStringLiteral("bank.gift")), QByteArray("First? {\n~edited\n=b\n~c\n~d\n}\n"));
    QVERIFY(quizsmith.Messages.Informed.isEmpty());
}

QTEST_MAIN(QuestionsMenuTest)
#include "QuestionsMenuTest.moc"
