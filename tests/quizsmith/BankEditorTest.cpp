/*
 * Drives a bank editor without any window and checks what it leaves in the data folder. The
 * finishing tests load a bank of one question, edit it, change the file behind the editor's back,
 * and then finish with scripted answers or with nobody to ask. Reading the first question back
 * shows whose text survived. The other tests check that a bank which could not be read stays
 * untouched, that setting equal values counts as no change, and that the limit on the number of
 * questions holds for adding and importing.
 */
#include "BankEditor.h"
#include "FakeMessages.h"
#include "FileSteps.h"
#include "GiftText.h"
#include "QuestionBankFile.h"
#include "TestFolder.h"

#include <cerrno>

#include <QDir>
#include <QTest>

using ExamData::QuestionRecord;

namespace {

// What happens to the bank file between loading it and finishing. Blocked puts a folder under the
// file's name, so something is there again, but a file cannot be put in its place.
enum class Meanwhile { Nothing, SavedElsewhere, Removed, Blocked };

const QString BankName = QStringLiteral("questions.dat");

// Only the text differs between the questions made here. The known answers "a" to "d" and the
// correct answer 1 let a test set the same values again and expect no change.
QuestionRecord questionOf(const std::string &text)
{
    return {text, {"a", "b", "c", "d"}, 1};
}

// An editor of a bank of one question, "First", whose text is edited to `edit`.
BankEditor editedBank(const TestFolder &folder, const QString &edit)
{
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), {questionOf("First")});
    BankEditor editor(folder.dataFolder());
    // load() returns the failure as text and nothing on success. qFatal() stands in for QVERIFY,
    // whose plain return does not compile in a function that returns a value.
    if (editor.load())
        qFatal("the bank cannot be loaded");
    // Field 0 is the question text and fields 1 to 4 are the answers, so this edits the question
    // and leaves the answers as loaded.
    editor.setText(0, 0, edit.toStdString());
    return editor;
}

void happenMeanwhile(const TestFolder &folder, Meanwhile meanwhile)
{
    switch (meanwhile) {
    case Meanwhile::Nothing:
        break;
    case Meanwhile::SavedElsewhere:
        // Two questions are saved here, the first of them "Other", so firstQuestion() tells this
        // bank from the editor's "Edited" and from the "First" it started with.
        ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(),
                                                     {questionOf("Other"), questionOf("Other 2")});
        break;
    case Meanwhile::Removed:
        folder.remove(BankName);
        break;
    case Meanwhile::Blocked:
        folder.remove(BankName);
        QDir(folder.path()).mkdir(BankName);
        break;
    }
}

QString firstQuestion(const TestFolder &folder)
{
    const ExamData::QuestionBank bank = ExamData::QuestionBankFile::loadQuestionBank(folder.dataFolder());
    return QString::fromStdString(bank.at(0).questionText);
}

} // namespace

// Lets the enum pass through the columns of the data tables. The macro has to stand at global
// scope, hence after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Meanwhile)

class BankEditorTest : public QObject {
    Q_OBJECT

private slots:
    void savesOnFinish_data();
    void savesOnFinish();
    void finishUnattended_data();
    void finishUnattended();
    void unreadBankIsNeverReplaced();
    void unchangedTextLeavesTheQuestionAsRead();
    void appendsOnlyWhatFits();
    void importRefusal_data();
    void importRefusal();
};

void BankEditorTest::savesOnFinish_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<QString>("edit");
    // The answers are used in the order of the questions, and questionsAsked says how many are
    // expected. Cancel is neither yes nor no, so it has a column of its own.
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("questionsAsked");
    QTest::addColumn<QString>("stored");

    const QString edit = QStringLiteral("Edited");
    QTest::newRow("edited") << Meanwhile::Nothing << edit << QList<bool>{} << false << true << 0 << edit;
    QTest::newRow("saved elsewhere, replaced")
        << Meanwhile::SavedElsewhere << edit << QList<bool>{true} << false << true << 1 << edit;
    QTest::newRow("saved elsewhere, kept") << Meanwhile::SavedElsewhere << edit << QList<bool>{false} << false
                                           << true << 1 << QStringLiteral("Other");
    QTest::newRow("saved elsewhere, cancelled") << Meanwhile::SavedElsewhere << edit << QList<bool>{} << true
                                                << false << 1 << QStringLiteral("Other");
    QTest::newRow("removed meanwhile")
        << Meanwhile::Removed << edit << QList<bool>{} << false << true << 0 << edit;
    // The arrow is a character the bank cannot keep. Answering yes stores "A?B" and closes;
    // answering no in the next row leaves "First" in the file and the editor open.
    QTest::newRow("unkept characters saved as ?")
        << Meanwhile::Nothing << QString::fromUtf8("A→B") << QList<bool>{true} << false << true << 1 << "A?B";
    QTest::newRow("unkept characters, kept open")
        << Meanwhile::Nothing << QString::fromUtf8("A→B") << QList<bool>{false} << false << false << 1
        << QStringLiteral("First");
    // A folder where the bank should be: first the question whether to replace it, then the
    // failed save.
    QTest::newRow("failed save, kept open")
        << Meanwhile::Blocked << edit << QList<bool>{true, true} << false << false << 2 << QString();
    // The first yes agrees to replace what is there and the second answer is about keeping the
    // window open: true makes finish() return false, and false gives the edits up. The stored
    // column stays empty because no bank can be read back.
    QTest::newRow("failed save, given up")
        << Meanwhile::Blocked << edit << QList<bool>{true, false} << false << true << 2 << QString();
}

void BankEditorTest::savesOnFinish()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(QString, edit);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, cancel);
    QFETCH(bool, closes);
    QFETCH(int, questionsAsked);
    QFETCH(QString, stored);

    TestFolder folder;
    BankEditor editor = editedBank(folder, edit);
    happenMeanwhile(folder, meanwhile);

    FakeMessages messages;
    messages.answers = answers;
    if (cancel)
        messages.choices = {Messages::Answer::Cancel};
    QCOMPARE(editor.finish(messages), closes);
    QCOMPARE(messages.asked.size(), questionsAsked);
    QVERIFY(messages.informed.isEmpty());
    // With a folder in the bank's place there is nothing for firstQuestion() to load, so the last
    // question asked is checked instead and the test ends here.
    if (meanwhile == Meanwhile::Blocked) {
        QVERIFY(messages.asked.last().contains(QStringLiteral("Keep the window open")));
        return;
    }
    QCOMPARE(firstQuestion(folder), stored);
}

void BankEditorTest::finishUnattended_data()
{
    QTest::addColumn<Meanwhile>("meanwhile");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<QString>("stored");
    // A part of the first line that finishing reports. Empty means that no line and no recovery
    // file is expected, because the bank got everything.
    QTest::addColumn<QString>("told");

    const QString edit = QStringLiteral("Edited");
    const QString unkept = QString::fromUtf8("A→B");
    QTest::newRow("edited") << Meanwhile::Nothing << edit << false << edit << "";
    QTest::newRow("removed meanwhile") << Meanwhile::Removed << edit << false << edit << "";
    QTest::newRow("saved elsewhere") << Meanwhile::SavedElsewhere << edit << false << "Other"
                                     << "was saved by another window or program";
    QTest::newRow("unkept characters") << Meanwhile::Nothing << unkept << false << "A?B"
                                       << "Question 1 holds characters that the question bank cannot keep";
    // The replacement is refused with EACCES, whose message is "Permission denied", so the bank
    // still holds the text from before the edit.
    QTest::newRow("failed save") << Meanwhile::Nothing << edit << true << "First"
                                 << "Permission denied";
}

// With nobody to answer, what would be asked is decided so that neither side is lost: whatever
// the bank does not get of this editor goes to a recovery file beside it, named in the lines.
void BankEditorTest::finishUnattended()
{
    QFETCH(Meanwhile, meanwhile);
    QFETCH(QString, edit);
    QFETCH(bool, saveFails);
    QFETCH(QString, stored);
    QFETCH(QString, told);

    TestFolder folder;
    BankEditor editor = editedBank(folder, edit);
    happenMeanwhile(folder, meanwhile);
    // The hook returns 0 to let a step go on and an error number to make it fail. Checking the
    // path as well as the step keeps the rename of the recovery file working.
    if (saveFails)
        ExamData::FileSteps::setHook([](ExamData::FileSteps::Step step, const std::string &path) {
            // The bank's replacement fails; the recovery file goes through the same file layer.
            return step == ExamData::FileSteps::Step::Rename
                           && path.ends_with(ExamData::QuestionBankFile::FileName)
                       ? EACCES
                       : 0;
        });
    const QStringList lines = editor.finishUnattended();
    // The hook is cleared before the first comparison, since a failed QCOMPARE leaves the function
    // at once and the hook would stay in force for later tests.
    ExamData::FileSteps::setHook({});

    QCOMPARE(firstQuestion(folder), stored);
    const QStringList recoveries =
        QDir(folder.path()).entryList({QStringLiteral("unsaved-questions-*.gift")});
    if (told.isEmpty()) {
        QCOMPARE(lines, QStringList());
        QCOMPARE(recoveries, QStringList());
        return;
    }
    // One line gives the reason and the other the path of the recovery file. With "A→B" the bank
    // holds "A?B" while the recovery file still holds the arrow.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(told), qPrintable(lines[0]));
    QCOMPARE(recoveries.size(), 1);
    QVERIFY2(lines[1].contains(QDir::toNativeSeparators(folder.filePath(recoveries[0]))),
             qPrintable(lines[1]));
    // The texts as typed, also those that the bank cannot keep.
    QCOMPARE(folder.read(recoveries[0]),
             QByteArray::fromStdString(Gift::writeGift({questionOf(edit.toStdString())})));
}

// A bank that could not be read is left as it is for recovery: the editor adds nothing to it
// and closing saves nothing.
void BankEditorTest::unreadBankIsNeverReplaced()
{
    TestFolder folder;
    // The bytes announce two questions and a text of five bytes, and then end. The length 4 is
    // given because a plain string would stop at the first zero byte.
    const QByteArray damaged("\x02\x00\x05\x00", 4);
    QVERIFY(folder.write(BankName, damaged));
    BankEditor editor(folder.dataFolder());
    const std::optional<QString> failure = editor.load();
    QVERIFY(failure);
    QVERIFY2(failure->contains(QStringLiteral("The editor starts without questions")), qPrintable(*failure));
    QVERIFY(editor.bank().empty());
    QVERIFY(!editor.canAppend(1));
    FakeMessages messages;
    // finish() reports that the editor may close, without a question, and the comparison below
    // shows that the damaged bytes are still in place.
    QVERIFY(editor.finish(messages));
    QVERIFY(messages.asked.isEmpty());
    QCOMPARE(folder.read(BankName), damaged);
}

void BankEditorTest::unchangedTextLeavesTheQuestionAsRead()
{
    TestFolder folder;
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), {questionOf("First"), questionOf("2")});
    BankEditor editor(folder.dataFolder());
    QVERIFY(!editor.load());
    // These three calls set what the record already holds: the text, the second answer "b" and the
    // correct answer 1. None of them may count as a change.
    editor.setText(0, 0, "First");
    editor.setText(0, 2, "b");
    editor.setCorrectAnswer(0, 1);
    QVERIFY(editor.bank().changedPositions().empty());
    editor.setText(1, 4, "D");
    editor.setCorrectAnswer(0, 3);
    // Question 1 was edited before question 0, yet the positions come in ascending order.
    QCOMPARE(editor.bank().changedPositions(), (std::vector<int>{0, 1}));
    QCOMPARE(editor.bank().at(1).answerText[3], std::string("D"));
    QCOMPARE(int(editor.bank().correctAnswerAt(0)), 3);
}

void BankEditorTest::appendsOnlyWhatFits()
{
    TestFolder folder;
    BankEditor editor(folder.dataFolder());
    QVERIFY(!editor.load());
    // With no bank file, loading succeeds with an empty bank. Appending 32766 blank questions
    // leaves room for just one more.
    const std::vector<QuestionRecord> all(static_cast<std::size_t>(ExamData::MaxQuestionCount) - 1);
    QVERIFY(editor.append(all));
    // Two questions do not fit into one free place, and the call takes neither: the count stays at
    // 32766 instead of filling up to 32767.
    QVERIFY(!editor.append(std::vector<QuestionRecord>(2)));
    QCOMPARE(editor.bank().count(), ExamData::MaxQuestionCount - 1);
    QVERIFY(editor.append({questionOf("Last")}));
    QVERIFY(!editor.canAppend(1));
    editor.removeLast();
    QCOMPARE(editor.bank().count(), ExamData::MaxQuestionCount - 1);
}

void BankEditorTest::importRefusal_data()
{
    QTest::addColumn<int>("inBank");
    QTest::addColumn<int>("imported");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("refusal");

    QTest::newRow("a question") << 1 << 1 << true << "";
    // 1 + 32766 makes exactly 32767, the largest bank. One more makes 32768 and is refused with
    // the numbers in the message.
    QTest::newRow("up to the largest bank") << 1 << ExamData::MaxQuestionCount - 1 << true << "";
    QTest::newRow("no question") << 1 << 0 << true << "new.txt holds no question the bank can hold";
    QTest::newRow("one more than fits")
        << 1 << ExamData::MaxQuestionCount << true
        << "the bank of 1 question cannot take 32767 more; it holds at most 32767";
    QTest::newRow("bank unread") << 0 << 1 << false
                                 << "the bank could not be read on opening, and takes no question";
}

void BankEditorTest::importRefusal()
{
    QFETCH(int, inBank);
    QFETCH(int, imported);
    QFETCH(bool, readable);
    QFETCH(QString, refusal);

    TestFolder folder;
    // The unreadable bank announces two questions and holds none, so load() fails. The inBank
    // column has no effect in that case.
    if (readable)
        ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(),
                                                     std::vector<QuestionRecord>(std::size_t(inBank)));
    else
        QVERIFY(folder.write(BankName, QByteArray("\x02\x00", 2)));
    BankEditor editor(folder.dataFolder());
    QCOMPARE(!editor.load(), readable);
    // No refusal becomes an empty string, which equals the "" of the table, so one comparison
    // covers both outcomes.
    QCOMPARE(editor.importRefusal(std::size_t(imported), QStringLiteral("new.txt")).value_or(QString()),
             refusal);
}

// The editor needs no window, so an application without a GUI is enough. The moc output is
// included because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(BankEditorTest)
#include "BankEditorTest.moc"
