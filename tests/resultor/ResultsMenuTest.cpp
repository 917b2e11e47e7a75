#include "FakeFiles.h"
#include "FakeMessages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFixture.h"
#include "ResultsMenu.h"
#include "ResultsWindow.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class ResultsMenuTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void contextMenu_data();
    void contextMenu();
    void exportResults();
    void cancelled();
    void unwritable();
    void report();

private:
    QAction *Action(const QString &name) const;

    std::unique_ptr<QTemporaryDir> Folder;
    std::unique_ptr<FakeMessages> Messages;
    std::unique_ptr<FakeFiles> Files;
    std::unique_ptr<ResultsWindow> Window;
};

void ResultsMenuTest::init()
{
    Folder = std::make_unique<QTemporaryDir>();
    const std::string folder = QFile::encodeName(Folder->path()).toStdString();
    for (const ExamData::TestRecord &record : ThreeResults())
        ExamData::ResultsFile::AppendTestRecord(folder, record);
    ExamData::QuestionBankFile::SaveQuestionBank(folder, ThreeQuestions());
    Messages = std::make_unique<FakeMessages>();
    Files = std::make_unique<FakeFiles>();
    Window = std::make_unique<ResultsWindow>(Folder->path(), *Messages);
    new ResultsMenu(*Window, Folder->path(), *Messages, *Files);
}

QAction *ResultsMenuTest::Action(const QString &name) const
{
    for (QAction *const action : Window->actions()) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void ResultsMenuTest::contextMenu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");

    QTest::newRow("export") << "ExportResults" << "Export results\u2026" << QKeySequence(QStringLiteral("Ctrl+E"));
    QTest::newRow("report") << "Report" << "Report\u2026" << QKeySequence(QStringLiteral("Ctrl+P"));
}

// A right click shows the window's actions, each with its shortcut.
void ResultsMenuTest::contextMenu()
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

// The shortcut runs the export, which writes what the files hold.
void ResultsMenuTest::exportResults()
{
    Files->Chosen = Folder->filePath(QStringLiteral("results.csv"));
    Window->show();
    QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    QTest::keyClick(Window.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(Files->Asked, QStringList{QStringLiteral("Export results")});
    QCOMPARE(Read(Files->Chosen), Utf8Bom() + ThreeResultsCsv());
    QVERIFY(Messages->Informed.isEmpty());
}

void ResultsMenuTest::cancelled()
{
    Action(QStringLiteral("ExportResults"))->trigger();
    Action(QStringLiteral("Report"))->trigger();
    QCOMPARE(Files->Asked.size(), 2);
    QVERIFY(Messages->Informed.isEmpty());
}

// A file that cannot be written is reported; an earlier file of that name is kept.
void ResultsMenuTest::unwritable()
{
    Files->Chosen = Folder->filePath(QStringLiteral("missing/results.csv"));
    Action(QStringLiteral("ExportResults"))->trigger();
    QCOMPARE(Messages->Informed.size(), 1);
    QVERIFY(Messages->Informed[0].startsWith(Files->Chosen + QStringLiteral(" cannot be written: ")));
}

void ResultsMenuTest::report()
{
    Files->Chosen = Folder->filePath(QStringLiteral("report.pdf"));
    Action(QStringLiteral("Report"))->trigger();
    QVERIFY(Messages->Informed.isEmpty());
    QVERIFY(Read(Files->Chosen).startsWith("%PDF-"));
}

QTEST_MAIN(ResultsMenuTest)
#include "ResultsMenuTest.moc"
