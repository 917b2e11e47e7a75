/*
 * Checks BankEditor without a window, from reading a bank through edits to the save. A test sets
 * up its own TestFolder, has load() read it, where an empty result means success, and then changes
 * the bank in memory. What closing does comes from finish(): it puts its questions to a
 * FakeMessages filled with answers beforehand and returns whether the editor may close. The
 * outcome is judged by that result, the recorded questions and the bank read back from the folder.
 */
#include "BankEditor.h"
#include "FakeMessages.h"
#include "QuestionBankFile.h"
#include "TestFolder.h"

#include <QDir>
#include <QTest>

using ExamData::QuestionRecord;

namespace {

// What happens to the bank file between load() and finish(); Blocked puts a folder under the
// file's name so that the save has to fail.
enum class Meanwhile { Nothing, SavedElsewhere, Removed, Blocked };

const QString BankName = QStringLiteral("questions.dat");

// Correct answer 1 matters to the tests below: setting 1 again is no change, setting 3 is one.
QuestionRecord questionOf(const std::string &text)
{
    return {text, {"a", "b", "c", "d"}, 1};
}

} // namespace

// Lets addColumn and QFETCH carry the enum; the macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Meanwhile)

class BankEditorTest : public QObject {
    Q_OBJECT

private slots:
    void savesOnFinish_data();
    void savesOnFinish();
    void unreadBankIsNeverReplaced();
    void unchangedTextLeavesTheQuestionAsRead();
    void appendsOnlyWhatFits();
};

void BankEditorTest::savesOnFinish_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("questionsAsked");
    // The first question's text in the file afterwards; the Blocked rows leave it empty, as they
    // end before the file is read.
    QTest::addColumn<QString>("stored");

    const QString edit = QStringLiteral("Edited");
    QTest::newRow("edited") << Meanwhile::Nothing << edit << QList<bool>{} << true << 0 << edit;
    QTest::newRow("saved elsewhere, replaced")
        << Meanwhile::SavedElsewhere << edit << QList<bool>{true} << true << 1 << edit;
    QTest::newRow("saved elsewhere, kept")
        << Meanwhile::SavedElsewhere << edit << QList<bool>{false} << true << 1 << QStringLiteral("Other");
    QTest::newRow("removed meanwhile") << Meanwhile::Removed << edit << QList<bool>{} << true << 0 << edit;
    QTest::newRow("unkept characters saved as ?")
        << Meanwhile::Nothing << QString::fromUtf8("A→B") << QList<bool>{true} << true << 1 << "A?B";
    QTest::newRow("unkept characters, kept open")
        << Meanwhile::Nothing << QString::fromUtf8("A→B") << QList<bool>{false} << false << 1
        << QStringLiteral("First");
    // A folder where the bank should be: first the question whether to replace it, then the
    // failed save.
    QTest::newRow("failed save, kept open")
        << Meanwhile::Blocked << edit << QList<bool>{true, true} << false << 2 << QString();
    // Yes to replacing, then No to keeping the window open: finish() returns true although nothing
    // was saved.
    QTest::newRow("failed save, given up")
        << Meanwhile::Blocked << edit << QList<bool>{true, false} << true << 2 << QString();
}

void BankEditorTest::savesOnFinish()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(QString, edit);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, closes);
    QFETCH(int, questionsAsked);
    QFETCH(QString, stored);

    TestFolder folder;
    ExamData::QuestionBankFile::saveQuestionBank(folder.nativePath(), {questionOf("First")});
    BankEditor editor(folder.nativePath());
    QVERIFY(!editor.load());
    editor.setText(0, 0, edit.toStdString());
    switch (meanwhile) {
    case Meanwhile::Nothing:
        break;
    case Meanwhile::SavedElsewhere:
        ExamData::QuestionBankFile::saveQuestionBank(folder.nativePath(),
                                                     {questionOf("Other"), questionOf("Other 2")});
        break;
    case Meanwhile::Removed:
        QVERIFY(folder.remove(BankName));
        break;
    case Meanwhile::Blocked:
        // The file has to go first, since mkdir fails while the name is taken.
        QVERIFY(folder.remove(BankName));
        QVERIFY(QDir(folder.path()).mkdir(BankName));
        break;
    }

    FakeMessages messages;
    messages.answers = answers;
    QCOMPARE(editor.finish(messages), closes);
    QCOMPARE(messages.asked.size(), questionsAsked);
    QVERIFY(messages.informed.isEmpty());
    if (meanwhile == Meanwhile::Blocked) {
        QVERIFY(messages.asked.last().contains(QStringLiteral("Keep the window open")));
        return;
    }
    const ExamData::QuestionBank bank = ExamData::QuestionBankFile::loadQuestionBank(folder.nativePath());
    QCOMPARE(QString::fromStdString(bank.at(0).questionText), stored);
}

// A bank that could not be read is left as it is for recovery: the editor adds nothing to it
// and closing saves nothing.
void BankEditorTest::unreadBankIsNeverReplaced()
{
    TestFolder folder;
    // The length is given because a plain C string would end at the first zero byte. The bytes
    // promise 2 questions and a text of 5 bytes, but no text follows.
    const QByteArray damaged("\x02\x00\x05\x00", 4);
    QVERIFY(folder.write(BankName, damaged));
    BankEditor editor(folder.nativePath());
    const std::optional<QString> failure = editor.load();
    QVERIFY(failure);
    QVERIFY2(failure->contains(QStringLiteral("The editor starts without questions")), qPrintable(*failure));
    QVERIFY(editor.bank().empty());
    QVERIFY(!editor.canAppend(1));
    FakeMessages messages;
    QVERIFY(editor.finish(messages));
    QVERIFY(messages.asked.isEmpty());
    QCOMPARE(folder.read(BankName), damaged);
}

void BankEditorTest::unchangedTextLeavesTheQuestionAsRead()
{
    TestFolder folder;
    ExamData::QuestionBankFile::saveQuestionBank(folder.nativePath(), {questionOf("First"), questionOf("2")});
    BankEditor editor(folder.nativePath());
    QVERIFY(!editor.load());
    editor.setText(0, 0, "First");
    // Index 0 is the question and 1 to 4 are the answers, so index 2 is the answer "b".
    editor.setText(0, 2, "b");
    editor.setCorrectAnswer(0, 1);
    QVERIFY(editor.bank().changedPositions().empty());
    editor.setText(1, 4, "D");
    editor.setCorrectAnswer(0, 3);
    // Question 0 counts as changed through its mark alone, question 1 through a text alone.
    QCOMPARE(editor.bank().changedPositions(), (std::vector<int>{0, 1}));
    QCOMPARE(editor.bank().at(1).answerText[3], std::string("D"));
    QCOMPARE(int(editor.bank().correctAnswerAt(0)), 3);
}

void BankEditorTest::appendsOnlyWhatFits()
{
    TestFolder folder;
    BankEditor editor(folder.nativePath());
    QVERIFY(!editor.load());
    const std::vector<QuestionRecord> all(static_cast<std::size_t>(ExamData::MaxQuestionCount) - 1);
    QVERIFY(editor.append(all));
    // Appending takes all or nothing: one place is left, so two records are refused and the count
    // stays.
    QVERIFY(!editor.append(std::vector<QuestionRecord>(2)));
    QCOMPARE(editor.bank().count(), ExamData::MaxQuestionCount - 1);
    QVERIFY(editor.append({questionOf("Last")}));
    QVERIFY(!editor.canAppend(1));
    editor.removeLast();
    QCOMPARE(editor.bank().count(), ExamData::MaxQuestionCount - 1);
}

QTEST_GUILESS_MAIN(BankEditorTest)
#include "BankEditorTest.moc"
