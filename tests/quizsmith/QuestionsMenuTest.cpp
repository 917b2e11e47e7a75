#include "EditorWindow.h"
#include "FakeFiles.h"
#include "FakeMessages.h"
#include "QuestionBankFile.h"
#include "QuestionsMenu.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using ExamData::QuestionRecord;

namespace {

const QString TextFilter = QStringLiteral("Question text (*.txt)");
const QString GiftFilter = QStringLiteral("GIFT (*.gift *.txt)");

const QuestionRecord First{"First?", {"a", "b", "c", "d"}, 1};

} // namespace

class QuestionsMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void contextMenu_data();
    void contextMenu();
    void importFromTheTextBox();
    void importRefused();
    void unsupportedAsked_data();
    void unsupportedAsked();
    void exportBank();

private:
    QAction *Action(const QString &name) const;
    void WriteFile(const QString &name, const QByteArray &bytes) const;
    QStringList Numbers() const;

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<FakeMessages> Messages;
    std::unique_ptr<FakeFiles> Files;
    std::unique_ptr<EditorWindow> Window;
};

void QuestionsMenuTest::init()
{
    Folder = std::make_unique<QTemporaryDir>();
    ExamData::QuestionBankFile::SaveQuestionBank(QFile::encodeName(Folder->path()).toStdString(), {First});
    Messages = std::make_unique<FakeMessages>();
    Files = std::make_unique<FakeFiles>();
    Window = std::make_unique<EditorWindow>(Folder->path(), *Messages);
    new QuestionsMenu(*Window, Folder->path(), *Messages, *Files);
}

QAction *QuestionsMenuTest::Action(const QString &name) const
{
    for (QAction *const action : Window->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void QuestionsMenuTest::WriteFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(Folder->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList QuestionsMenuTest::Numbers() const
{
    const auto *const list = Window->findChild<QComboBox *>(QStringLiteral("QuestionList"));
    QStringList numbers;
    for (int row = 0; row < list->count(); ++row)
        numbers << list->itemText(row);
    return numbers;
}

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
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);

    QCOMPARE(Window->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *const action = Action(name);
    QVERIFY(action != nullptr);
    QCOMPARE(action->text(), text);
    QCOMPARE(action->shortcut(), shortcut);
    QVERIFY(action->isShortcutVisibleInContextMenu());
}

// The shortcut works while a text box has the focus; the imported questions follow the bank's
// and the first of them is shown.
void QuestionsMenuTest::importFromTheTextBox()
{
    WriteFile(QStringLiteral("new.txt"), "Q: Second?\n- x\n+ y\n- z\n- w\n\nQ: Third?\n+ 1\n- 2\n- 3\n- 4\n");
    Files->Chosen = Folder->filePath(QStringLiteral("new.txt"));
    Files->ChosenFilter = TextFilter;
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    auto *const question = Window->findChild<QLineEdit *>(QStringLiteral("Answer0"));
    question->setFocus();
    QTest::keyClick(question, Qt::Key_I, Qt::ControlModifier);

    QCOMPARE(Files->Asked, QStringList{QStringLiteral("Import questions")});
    QVERIFY(Messages->Informed.isEmpty());
    QCOMPARE(Numbers(), (QStringList{"1", "2", "3"}));
    QCOMPARE(question->text(), QStringLiteral("Second?"));
    QCOMPARE(Window->Bank().Count(), 3);
    QCOMPARE(Window->Bank().At(1).CorrectAnswer, 1);
    QVERIFY(Window->Bank().At(0) == First);
}

void QuestionsMenuTest::importRefused()
{
    WriteFile(QStringLiteral("new.txt"), "Q: Second?\n- x\n- y\n- z\n- w\n");
    Files->Chosen = Folder->filePath(QStringLiteral("new.txt"));
    Files->ChosenFilter = TextFilter;
    Action(QStringLiteral("ImportQuestions"))->trigger();
    QCOMPARE(Messages->Informed.size(), 1);
    QVERIFY(Messages->Informed[0].startsWith(QStringLiteral("Nothing was imported")));
    QVERIFY(Messages->Informed[0].contains(
        Files->Chosen + QStringLiteral(":1: the question has no answer marked \"+\" as correct")));
    QCOMPARE(Window->Bank().Count(), 1);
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
    QFETCH(bool, answer);
    QFETCH(int, questions);

    WriteFile(QStringLiteral("new.txt"), "Sky is blue {T}\n\nOk {=a ~b ~c ~d}\n");
    Files->Chosen = Folder->filePath(QStringLiteral("new.txt"));
    Files->ChosenFilter = GiftFilter;
    Messages->Answer = answer;
    Action(QStringLiteral("ImportQuestions"))->trigger();
    QCOMPARE(Messages->Asked.size(), 1);
    QVERIFY(Messages->Asked[0].contains(QStringLiteral(":1: a true-false question")));
    QCOMPARE(Window->Bank().Count(), questions);
}

// The export holds the edits made so far, in the form of the chosen file type.
void QuestionsMenuTest::exportBank()
{
    Window->findChild<QLineEdit *>(QStringLiteral("Answer1"))->setText(QStringLiteral("edited"));
    Files->Chosen = Folder->filePath(QStringLiteral("bank.gift"));
    Files->ChosenFilter = GiftFilter;
    Action(QStringLiteral("ExportQuestions"))->trigger();
    QFile file(Files->Chosen);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("First? {\n~edited\n=b\n~c\n~d\n}\n"));
    QVERIFY(Messages->Informed.isEmpty());
}

QTEST_MAIN(QuestionsMenuTest)
#include "QuestionsMenuTest.moc"
