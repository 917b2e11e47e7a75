/*
 * Tests reading a question bank from its text form with BankText::readBankText, and the converter
 * program that makes a bank file from such a text. The reader is called in this process on short
 * texts, whose rows give either the expected question or the line that its BankTextError must
 * name. The converter runs as a process of its own on a temporary folder and is judged by its exit
 * code and by what it leaves there. The shipped sample text serves both parts.
 */
#include "BankText.h"
#include "QuestionBankFile.h"
#include "TestFolder.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <fstream>
#include <sstream>

using ExamData::QuestionRecord;

namespace {

// Ends the whole run with qFatal when the text is missing: QVERIFY returns without a value, so it
// cannot be used in a function that returns one.
std::vector<QuestionRecord> loadShippedBank()
{
    std::ifstream text(SAMPLE_BANK_TEXT);
    if (!text)
        qFatal("the sample bank text cannot be opened");
    return BankText::readBankText(text);
}

// Gives -1 for a converter that crashed, so that a crash is not mistaken for the exit code 1 that
// a refused text must give.
int runConverter(const QString &textPath, const QString &folder)
{
    QProcess converter;
    converter.start(QStringLiteral(MAKE_SAMPLE_BANK), {textPath, folder});
    if (!converter.waitForFinished())
        qFatal("the converter did not finish");
    return converter.exitStatus() == QProcess::NormalExit ? converter.exitCode() : -1;
}

} // namespace

class BankTextTest : public QObject {
    Q_OBJECT

private slots:
    void shippedBank();
    void form_data();
    void form();
    void brokenForm_data();
    void brokenForm();
    void converterWritesMissingBank();
    void converterKeepsExistingBank_data();
    void converterKeepsExistingBank();
    void converterRefusesBrokenText();
};

void BankTextTest::shippedBank()
{
    const std::vector<QuestionRecord> bank = loadShippedBank();

    QVERIFY(bank.size() >= 12);
    for (const QuestionRecord &question : bank) {
        // The right answer is an index from 0, so 3 is the last of the four.
        QVERIFY(question.correctAnswer <= 3);
        QVERIFY(!question.questionText.empty());
        for (const std::string &answer : question.answerText)
            QVERIFY(!answer.empty());
    }
    // Every text survives the trip through the bank file.
    TestFolder folder;
    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bank);
    QVERIFY(ExamData::QuestionBankFile::loadQuestionBank(folder.dataFolder()) == bank);
}

void BankTextTest::form_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("correct");

    // The expected number is the place of the "+" line among the answers: it comes fourth here,
    // which is index 3.
    QTest::newRow("last answer correct, comments and blank lines")
        << "# a comment\n\nQ: Two plus two?\n- 3\n- 5\n- 22\n+ 4\n"
        << "Two plus two?" << QStringList{"3", "5", "22", "4"} << 3;
    // The last line has no line end and must still count as the fourth answer.
    QTest::newRow("trailing blanks and CR dropped, inner blanks kept")
        << "Q: What  is it? \r\n+ A  b\t\r\n- c\r\n- d\r\n- e"
        << "What  is it?" << QStringList{"A  b", "c", "d", "e"} << 0;
    QTest::newRow("a marker alone is an empty text") << "Q:\n+\n-  \n- c\n- d\n"
                                                     << "" << QStringList{"", "", "c", "d"} << 0;
    QTest::newRow("Windows-1252 letters") << "Q: Caf\u00e9 \u20ac?\n- x\n+ \u00fc\n- y\n- z\n"
                                          << "Caf\u00e9 \u20ac?" << QStringList{"x", "\u00fc", "y", "z"} << 1;
}

void BankTextTest::form()
{
    QFETCH(QString, text);
    QFETCH(QString, question);
    QFETCH(QStringList, answers);
    QFETCH(int, correct);

    std::istringstream stream(text.toStdString());
    const std::vector<QuestionRecord> bank = BankText::readBankText(stream);
    QCOMPARE(bank.size(), 1u);
    QCOMPARE(QString::fromStdString(bank[0].questionText), question);
    for (int index = 0; index < 4; ++index)
        QCOMPARE(QString::fromStdString(bank[0].answerText[static_cast<std::size_t>(index)]), answers[index]);
    QCOMPARE(bank[0].correctAnswer, correct);
}

void BankTextTest::brokenForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("line");

    QTest::newRow("three answers") << "Q: a\n+ 1\n- 2\n- 3\nQ: b\n+ 1\n- 2\n- 3\n- 4\n" << 1;
    QTest::newRow("three answers at the end") << "Q: a\n+ 1\n- 2\n- 3\n- 4\n\nQ: b\n+ 1\n- 2\n- 3\n" << 7;
    QTest::newRow("five answers") << "Q: a\n+ 1\n- 2\n- 3\n- 4\n- 5\n" << 6;
    QTest::newRow("no correct answer") << "Q: a\n- 1\n- 2\n- 3\n- 4\n" << 1;
    QTest::newRow("two correct answers") << "Q: a\n+ 1\n- 2\n+ 3\n- 4\n" << 4;
    QTest::newRow("answer before a question") << "# x\n+ 1\n" << 2;
    QTest::newRow("unknown line") << "Q: a\n+ 1\n* 2\n" << 3;
    QTest::newRow("character outside Windows-1252") << "Q: a\n+ \u0141\n" << 2;
    QTest::newRow("text too long for the file") << "Q: " + QString(32768, QLatin1Char('x')) + "\n+ 1\n" << 1;
}

void BankTextTest::brokenForm()
{
    QFETCH(QString, text);
    QFETCH(int, line);

    std::istringstream stream(text.toStdString());
    try {
        BankText::readBankText(stream);
        QFAIL("the broken text was taken");
    } catch (const BankText::BankTextError &error) {
        QCOMPARE(error.line(), line);
        QVERIFY(QString::fromStdString(error.what()).startsWith(QStringLiteral("line %1: ").arg(line)));
    }
}

void BankTextTest::converterWritesMissingBank()
{
    TestFolder folder;
    QCOMPARE(runConverter(QStringLiteral(SAMPLE_BANK_TEXT), folder.path()), 0);
    QVERIFY(ExamData::QuestionBankFile::loadQuestionBank(folder.dataFolder()) == loadShippedBank());
}

void BankTextTest::converterKeepsExistingBank_data()
{
    QTest::addColumn<bool>("danglingLink");

    QTest::newRow("a user's bank") << false;
    // Nothing can be opened at the bank's name here, yet the name is taken: a converter that wrote
    // through the link would create elsewhere.dat.
    QTest::newRow("a link to a bank not there") << true;
}

void BankTextTest::converterKeepsExistingBank()
{
    QFETCH(bool, danglingLink);

    TestFolder folder;
    const QString bank = folder.filePath(ExamData::QuestionBankFile::FileName);
    // Far shorter than the shipped bank, so an overwritten file shows in the comparison of the
    // bytes below.
    const QByteArray userBank = QByteArray::fromHex("0000");
    if (danglingLink) {
        QVERIFY(QFile::link(folder.filePath(QStringLiteral("elsewhere.dat")), bank));
    } else {
        QVERIFY(folder.write(ExamData::QuestionBankFile::FileName, userBank));
    }

    // Keeping what is there counts as success, not as a failure.
    QCOMPARE(runConverter(QStringLiteral(SAMPLE_BANK_TEXT), folder.path()), 0);

    if (danglingLink) {
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("elsewhere.dat"))));
        // QFile::exists follows links and would be false for a dangling one, so the link itself is
        // checked by its target.
        QVERIFY(!QFileInfo(bank).symLinkTarget().isEmpty());
    } else {
        QCOMPARE(folder.read(ExamData::QuestionBankFile::FileName), userBank);
    }
}

void BankTextTest::converterRefusesBrokenText()
{
    TestFolder folder;
    QVERIFY(folder.write(QStringLiteral("broken.txt"), "Q: a\n+ 1\n"));
    const QString text = folder.filePath(QStringLiteral("broken.txt"));
    // A folder apart from broken.txt, so that the text itself does not count when the folder is
    // checked to be empty.
    const QString data = folder.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkdir(data));

    QCOMPARE(runConverter(text, data), 1);
    QVERIFY(QDir(data).isEmpty());
}

QTEST_GUILESS_MAIN(BankTextTest)
#include "BankTextTest.moc"
