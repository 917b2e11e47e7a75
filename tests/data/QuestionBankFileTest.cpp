/*
 * Checks how a question bank is stored, mainly by comparing whole files with bytes written out in
 * hex. A bank is a little-endian 16-bit count followed by its questions; a question is five texts,
 * each behind a 16-bit length, and one byte for the correct answer. The tests write or save a bank
 * in a fresh folder, load it, and look at the records, the error offset or the bytes left on disk.
 * Some also watch whether a file is mapped or read and how much memory that takes. The last two
 * edit a loaded QuestionBank before saving it.
 */
#include "QuestionBankFile.h"
#include "DataFileError.h"
#include "DataTestSupport.h"
#include "FileSteps.h"
#include "QuestionBankFormat.h"

#include <QTest>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace ExamData;
using namespace ExamData::QuestionBankFile;
using DataTest::hex;

namespace {

// The bank of one question "abc" with answers a1 b2 c3 d4, the third one correct.
const QByteArray OneQuestionBank = hex("0100"
                                       "0300616263"
                                       "02006131"
                                       "02006232"
                                       "02006333"
                                       "02006434"
                                       "02");

// The record that OneQuestionBank stores. The correct answer counts from 0, so 2 means "c3".
QuestionRecord abcQuestion()
{
    return {"abc", {"a1", "b2", "c3", "d4"}, 2};
}

// Makes questions with different texts, so a lost or swapped one shows in a comparison. For
// example 7 gives "q7" with answers "q7a" to "q7d" and correct answer 7 % 4 = 3.
QuestionRecord numbered(int number)
{
    const std::string text = "q" + std::to_string(number);
    return {text, {text + "a", text + "b", text + "c", text + "d"}, static_cast<std::uint8_t>(number % 4)};
}

// The highest resident size of this process since resetPeakResidentSize, in bytes.
qint64 peakResidentSize()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmHWM:   5120 kB". Without the six characters of the label and the
    // blanks it is "5120 kB", whose first word times 1024 gives 5242880 bytes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    // A negative result means that there is no figure, and the test that asks for it is skipped.
    return -1;
}

bool resetPeakResidentSize()
{
    // Writing 5 to clear_refs sets the kernel's peak back to the present resident size; otherwise
    // the peak would include what earlier tests in this process used.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// Qt Test runs the private slots as tests. A slot with _data behind a test's name fills a table
// for that test, which then runs once per row and picks up its values with QFETCH.
class QuestionBankFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void savesABankOfOneQuestion();
    void loadsABankOfOneQuestion();
    void emptyBank();
    void emptyQuestionTakesElevenBytes();
    void saveOverALongerBankLeavesOnlyTheNewOne();
    void saveReplacesALeftoverTemporaryFile();
    void everyByteValueSurvivesLoadAndSave();
    void correctAnswerOutOfRangeLoadsAsStored();
    void trailingBytesAreIgnored();
    void absentFileIsEmptyAndStaysAbsent();
    void readQuestionCountIgnoresDamagedRecords();
    void tooLargeIsRefusedBeforeWriting_data();
    void tooLargeIsRefusedBeforeWriting();
    void textAtTheLengthLimitIsSaved_data();
    void textAtTheLengthLimitIsSaved();
    void damagedFile_data();
    void damagedFile();
    void everyTruncationIsReported();
    void fileSystemFailureNamesThePath();
    void fileLargerThanAnyBankIsDamaged();
    void sparseTailCostsNothing_data();
    void sparseTailCostsNothing();
    void mappedOnlyWhereNobodyElseMayWrite_data();
    void mappedOnlyWhereNobodyElseMayWrite();
    void savingKeepsUntouchedQuestionsByteForByte();
    void removingEditedQuestionsOfTheFile();

private:
    std::unique_ptr<TestFolder> m_folder;
};

// Qt Test calls this before each test and again before each data row, so no run sees the files of
// another. If the check fails, the test itself is not run.
void QuestionBankFileTest::init()
{
    m_folder = std::make_unique<TestFolder>();
    QVERIFY(m_folder->isValid());
}

void QuestionBankFileTest::savesABankOfOneQuestion()
{
    saveQuestionBank(m_folder->dataFolder(), {abcQuestion()});
    QCOMPARE(m_folder->read(FileName), OneQuestionBank);
    // The bank must be the only entry: no temporary file of the save may stay behind.
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

// Starts from hand-written bytes and not from a save, so a mistake made alike in writing and
// reading cannot cancel itself out.
void QuestionBankFileTest::loadsABankOfOneQuestion()
{
    QVERIFY(m_folder->write(FileName, OneQuestionBank));
    const std::vector<QuestionRecord> bank = loadQuestionBank(m_folder->dataFolder()).questions();
    QCOMPARE(bank.size(), 1u);
    QCOMPARE(bank[0], abcQuestion());
    QCOMPARE(readQuestionCount(m_folder->dataFolder()), std::int16_t{1});
}

void QuestionBankFileTest::emptyBank()
{
    saveQuestionBank(m_folder->dataFolder(), {});
    QCOMPARE(m_folder->read(FileName), hex("0000"));
    QVERIFY(loadQuestionBank(m_folder->dataFolder()).empty());
    QCOMPARE(readQuestionCount(m_folder->dataFolder()), std::int16_t{0});
}

// Five empty texts take two bytes of length each and the correct answer one, 5 * 2 + 1 = 11,
// behind the two bytes of the count.
void QuestionBankFileTest::emptyQuestionTakesElevenBytes()
{
    saveQuestionBank(m_folder->dataFolder(), {QuestionRecord{}});
    QCOMPARE(m_folder->read(FileName), hex("0100"
                                           "0000"
                                           "0000"
                                           "0000"
                                           "0000"
                                           "0000"
                                           "00"));
    QCOMPARE(loadQuestionBank(m_folder->dataFolder()).questions(),
             std::vector<QuestionRecord>{QuestionRecord{}});
}

// The ten questions take 257 bytes: 2 for the count, 25 for each of q1 to q9 and 30 for q10. The
// bank saved over them takes 24, so a tail of the old file would show.
void QuestionBankFileTest::saveOverALongerBankLeavesOnlyTheNewOne()
{
    std::vector<QuestionRecord> ten;
    for (int number = 1; number <= 10; ++number)
        ten.push_back(numbered(number));
    saveQuestionBank(m_folder->dataFolder(), ten);
    QCOMPARE(loadQuestionBank(m_folder->dataFolder()).questions(), ten);

    saveQuestionBank(m_folder->dataFolder(), {abcQuestion()});
    QCOMPARE(m_folder->read(FileName), OneQuestionBank);
}

void QuestionBankFileTest::saveReplacesALeftoverTemporaryFile()
{
    // The temporary name depends on the process id, so the leftover needs this process's own id to
    // be in the way of the save. It is far longer than the new bank, which would reveal a file
    // written over but not shortened.
    QVERIFY(m_folder->write(temporaryFileName(getpid()).c_str(), QByteArray(4096, '\x55')));
    saveQuestionBank(m_folder->dataFolder(), {abcQuestion()});
    QCOMPARE(m_folder->read(FileName), OneQuestionBank);
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

void QuestionBankFileTest::everyByteValueSurvivesLoadAndSave()
{
    // A question text with all 256 byte values (a length-prefixed text can hold the zero byte),
    // and the high half again in the last answer.
    QByteArray allBytes;
    for (int value = 0; value < 256; ++value)
        allBytes += static_cast<char>(value);
    // Lengths have the low byte first: "0001" is 256 for the question text and "8000" is 128 for
    // the last answer, which gets the bytes 0x80 to 0xFF.
    const QByteArray fixture = hex("0100") + hex("0001") + allBytes + hex("0000") + hex("0100") + "x"
                               + hex("0000") + hex("8000") + allBytes.mid(128) + hex("03");
    QVERIFY(m_folder->write(FileName, fixture));

    const std::vector<QuestionRecord> bank = loadQuestionBank(m_folder->dataFolder()).questions();
    QCOMPARE(bank.size(), 1u);
    // The vector holds decoded texts, so this save has to encode them again. Equal files show that
    // the way there and back loses no byte.
    saveQuestionBank(m_folder->dataFolder(), bank);
    QCOMPARE(m_folder->read(FileName), fixture);
}

void QuestionBankFileTest::correctAnswerOutOfRangeLoadsAsStored()
{
    QByteArray fixture = OneQuestionBank;
    // 0xC8 is 200, far outside the indexes 0 to 3 of the four answers. Loading passes it on as it
    // is, so code that uses it as an index must check it first.
    fixture[fixture.size() - 1] = '\xC8';
    QVERIFY(m_folder->write(FileName, fixture));
    const std::vector<QuestionRecord> bank = loadQuestionBank(m_folder->dataFolder()).questions();
    QCOMPARE(bank.size(), 1u);
    QCOMPARE(bank[0].correctAnswer, std::uint8_t{200});
    saveQuestionBank(m_folder->dataFolder(), bank);
    QCOMPARE(m_folder->read(FileName), fixture);
}

void QuestionBankFileTest::trailingBytesAreIgnored()
{
    // The count alone decides where a bank ends. Taken for a second question, these bytes would
    // start with a negative length.
    QVERIFY(m_folder->write(FileName, OneQuestionBank + hex("FFFF0700")));
    QCOMPARE(loadQuestionBank(m_folder->dataFolder()).questions(),
             std::vector<QuestionRecord>{abcQuestion()});
    QCOMPARE(readQuestionCount(m_folder->dataFolder()), std::int16_t{1});
}

void QuestionBankFileTest::absentFileIsEmptyAndStaysAbsent()
{
    QVERIFY(loadQuestionBank(m_folder->dataFolder()).empty());
    QCOMPARE(readQuestionCount(m_folder->dataFolder()), std::int16_t{0});
    QVERIFY(m_folder->entries().isEmpty());
}

void QuestionBankFileTest::readQuestionCountIgnoresDamagedRecords()
{
    // The count says 5, but the first text has length -1. The full load must stop there, while the
    // count can still be had on its own.
    QVERIFY(m_folder->write(FileName, hex("0500"
                                          "FFFF")));
    QVERIFY_THROWS_EXCEPTION(DamagedFileError, loadQuestionBank(m_folder->dataFolder()));
    QCOMPARE(readQuestionCount(m_folder->dataFolder()), std::int16_t{5});
}

void QuestionBankFileTest::tooLargeIsRefusedBeforeWriting_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("textBytes");

    QTest::newRow("one question too many") << MaxQuestionCount + 1 << 0;
    // 32768 is one more than 7FFF, the largest length a signed 16-bit field holds.
    QTest::newRow("one byte too many in a text") << 1 << 32768;
}

void QuestionBankFileTest::tooLargeIsRefusedBeforeWriting()
{
    QFETCH(int, questions);
    QFETCH(int, textBytes);

    QVERIFY(m_folder->write(FileName, OneQuestionBank));
    std::vector<QuestionRecord> bank(static_cast<std::size_t>(questions));
    // In the first row this sets an empty text and changes nothing; in the second it puts the long
    // text into the only question.
    bank.back().answerText[3] = std::string(static_cast<std::size_t>(textBytes), 'x');

    QVERIFY_THROWS_EXCEPTION(QuestionBankTooLargeError, saveQuestionBank(m_folder->dataFolder(), bank));
    // The earlier bank has to stand untouched with no temporary file beside it.
    QCOMPARE(m_folder->read(FileName), OneQuestionBank);
    QCOMPARE(m_folder->entries(), QStringList{FileName});
}

void QuestionBankFileTest::textAtTheLengthLimitIsSaved_data()
{
    QTest::addColumn<QByteArray>("character");
    QTest::addColumn<char>("byte");

    QTest::newRow("one byte in memory") << QByteArray("x") << 'x';
    // C3 A9 is one letter in UTF-8, and E9 is the same letter in the file. 32767 of them take
    // 65534 bytes in memory and still fit, because the limit applies to the bytes in the file.
    QTest::newRow("two bytes in memory, one in the file") << QByteArray("\xC3\xA9") << '\xE9';
}

void QuestionBankFileTest::textAtTheLengthLimitIsSaved()
{
    QFETCH(QByteArray, character);
    QFETCH(char, byte);

    QuestionRecord question;
    for (int count = 0; count < 32767; ++count)
        question.questionText += character.toStdString();
    saveQuestionBank(m_folder->dataFolder(), {question});

    const QByteArray bytes = m_folder->read(FileName);
    QCOMPARE(bytes.size(), 2 + 11 + 32767);
    QCOMPARE(bytes.mid(2, 2), hex("FF7F"));
    QCOMPARE(bytes.mid(4, 32767), QByteArray(32767, byte));
    QCOMPARE(loadQuestionBank(m_folder->dataFolder()).questions(), std::vector<QuestionRecord>{question});
}

void QuestionBankFileTest::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<bool>("read");

    // Each file comes with the offset that the error must name, the start of the faulty field: a
    // text that runs past the end is reported at its length, byte 2. Where whole questions are
    // missing it is the place where the next one should begin, byte 24 for the huge count.
    const std::pair<const char *, std::pair<QByteArray, quint64>> files[] = {
        {"one byte", {hex("01"), 0}},
        {"negative count", {hex("FFFF") + OneQuestionBank.mid(2), 0}},
        {"count without records", {hex("0100"), 2}},
        {"huge count", {hex("FF7F") + OneQuestionBank.mid(2), quint64(OneQuestionBank.size())}},
        {"text runs past the end",
         {hex("0100"
              "0500616263"),
          2}},
        {"negative text length",
         {hex("0100"
              "0000"
              "FFFF"
              "6161"),
          4}},
        {"no correct answer byte",
         {hex("0100"
              "0000"
              "0000"
              "0000"
              "0000"
              "0000"),
          12}},
        {"second question cut", {hex("0200") + OneQuestionBank.mid(2) + hex("0100"), 24}}};
    // Mapping and reading must report the same damage, so the eight files run once for each, 16
    // rows together.
    for (const bool read : {false, true})
        for (const auto &[name, file] : files)
            QTest::addRow("%s, %s", name, read ? "read" : "mapped") << file.first << file.second << read;
}

void QuestionBankFileTest::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, offset);
    QFETCH(bool, read);

    QVERIFY(m_folder->write(FileName, bytes));
    // Held for the length of the load, since it decides how the file's bytes are fetched.
    const DataTest::ReadInsteadOfMapped reading(read);
    try {
        loadQuestionBank(m_folder->dataFolder());
        QFAIL("a damaged bank loaded");
    } catch (const DamagedFileError &error) {
        QCOMPARE(error.offset(), offset);
        QCOMPARE(error.path(), m_folder->nativeFilePath(FileName));
        const QByteArray message(error.what());
        QVERIFY2(message.startsWith(QByteArray::fromStdString(error.path() + " is damaged at byte "
                                                              + std::to_string(offset) + ": ")),
                 message.constData());
    }
    QCOMPARE(m_folder->read(FileName), bytes);
}

void QuestionBankFileTest::everyTruncationIsReported()
{
    // Questions of 22, 11 and 25 bytes behind the count make 60 bytes, so the loop cuts at 0 to
    // 59.
    const std::vector<QuestionRecord> bank{abcQuestion(), QuestionRecord{}, numbered(7)};
    saveQuestionBank(m_folder->dataFolder(), bank);
    const QByteArray whole = m_folder->read(FileName);

    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QVERIFY(m_folder->write(FileName, whole.left(cut)));
        try {
            loadQuestionBank(m_folder->dataFolder());
            QFAIL(qPrintable(QString("a bank cut at %1 bytes loaded").arg(cut)));
        } catch (const DamagedFileError &error) {
            QVERIFY2(error.offset() <= static_cast<quint64>(cut), qPrintable(QString("cut at %1").arg(cut)));
        }
        // The count needs its two bytes and nothing behind them. A file of 0 bytes is damaged,
        // although an absent one is an empty bank.
        if (cut < 2)
            QVERIFY_THROWS_EXCEPTION(DamagedFileError, readQuestionCount(m_folder->dataFolder()));
        else
            QCOMPARE(readQuestionCount(m_folder->dataFolder()), std::int16_t{3});
    }
}

void QuestionBankFileTest::fileSystemFailureNamesThePath()
{
    // Creates a folder under the bank's own file name.
    QVERIFY(QDir(m_folder->filePath(FileName)).mkpath("."));
    try {
        loadQuestionBank(m_folder->dataFolder());
        QFAIL("a folder loaded as a bank");
    } catch (const NotRegularFileError &error) {
        QCOMPARE(int(error.found()), int(NotRegularFileError::Kind::Folder));
        QCOMPARE(QByteArray(error.what()),
                 QByteArray::fromStdString(error.path()
                                           + " is a folder, not a data file; the exam suite reads "
                                             "and writes only regular files"));
    }
}

// Refused from its size alone: nothing of it is read.
void QuestionBankFileTest::fileLargerThanAnyBankIsDamaged()
{
    QVERIFY(m_folder->write(FileName, OneQuestionBank));
    // The file starts with a good bank and trailing bytes are otherwise ignored, so only the size
    // can cause the refusal. The offset expected below is the maximum itself, which is the
    // position of the first byte too many.
    QVERIFY(QFile::resize(m_folder->filePath(FileName), qint64(Detail::MaxQuestionBankFileSize) + 1));
    try {
        loadQuestionBank(m_folder->dataFolder());
        QFAIL("a file larger than any bank was loaded");
    } catch (const DamagedFileError &error) {
        QCOMPARE(error.offset(), Detail::MaxQuestionBankFileSize);
    }
}

void QuestionBankFileTest::sparseTailCostsNothing_data()
{
    QTest::addColumn<bool>("read");
    QTest::newRow("mapped") << false;
    QTest::newRow("read, as on a network file system") << true;
}

// A bank of several blocks with a hole behind it up to the largest size the format allows: only
// the questions' bytes are ever in memory, and they load and save as they were.
void QuestionBankFileTest::sparseTailCostsNothing()
{
    QFETCH(bool, read);
    std::vector<QuestionRecord> bank;
    for (int number = 0; number < 12; ++number) {
        QuestionRecord question = numbered(number);
        // Another letter and another length for each question, so bytes taken from the wrong place
        // show. With about 50,000 bytes a question the bank comes to some 600,000.
        question.questionText += std::string(30000 + number, char('a' + number));
        question.answerText[3] = std::string(20000, 'z');
        bank.push_back(question);
    }
    saveQuestionBank(m_folder->dataFolder(), bank);
    const QByteArray records = m_folder->read(FileName);
    QVERIFY(QFile::resize(m_folder->filePath(FileName), qint64(Detail::MaxQuestionBankFileSize)));
    // Only the owner may write now. A bank that others may write is read instead, and the "mapped"
    // row would then not test mapping.
    QVERIFY(::chmod(m_folder->nativeFilePath(FileName).c_str(), 0644) == 0);
    // The reset comes after the setup, so the peaks of the setup and of earlier tests do not
    // count.
    if (!resetPeakResidentSize() || peakResidentSize() < 0)
        QSKIP("this system does not show a process's peak resident size");

    // Declared outside the block because it is still needed for the save, after the choice between
    // mapping and reading has ended.
    QuestionBank loaded;
    {
        const DataTest::ReadInsteadOfMapped reading(read);
        loaded = loadQuestionBank(m_folder->dataFolder());
        QCOMPARE(loaded.questions(), bank);
    }
    const qint64 limit = 64 << 20;
    QVERIFY2(peakResidentSize() < limit, qPrintable(QString::number(peakResidentSize())));
    // Saves the bank over the very file it came from. The result is the records alone, so the hole
    // is gone.
    saveQuestionBank(m_folder->dataFolder(), loaded);
    QCOMPARE(m_folder->read(FileName), records);
}

void QuestionBankFileTest::mappedOnlyWhereNobodyElseMayWrite_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("mapped");
    QTest::newRow("the owner's alone") << 0644 << true;
#ifndef _WIN32 // Windows refuses to shorten a mapped file, whoever may write it
    QTest::newRow("writable by the group") << 0664 << false;
    // 0606 lets others write but not the group, so the bit for others is tested by itself.
    QTest::newRow("writable by all") << 0606 << false;
#endif
}

// Someone who may write the bank could shorten it in place under a mapping, which would end the
// program reading it; such a bank is read instead.
void QuestionBankFileTest::mappedOnlyWhereNobodyElseMayWrite()
{
    QFETCH(int, mode);
    QFETCH(bool, mapped);
    QVERIFY(m_folder->write(FileName, OneQuestionBank));
    QVERIFY(::chmod(m_folder->nativeFilePath(FileName).c_str(), mode_t(mode)) == 0);
    bool mapAsked = false;
    // This hook only watches: it notes whether a Map step comes up and returns 0, with which the
    // load goes through.
    FileSteps::setHook([&mapAsked](FileSteps::Step step, const std::string &) {
        mapAsked = mapAsked || step == FileSteps::Step::Map;
        return 0;
    });
    const std::vector<QuestionRecord> loaded = loadQuestionBank(m_folder->dataFolder()).questions();
    // The hook refers to a local variable and a failing QCOMPARE leaves the function, so the hook
    // is taken out before the checks.
    FileSteps::setHook({});
    QCOMPARE(loaded, std::vector<QuestionRecord>{abcQuestion()});
    QCOMPARE(mapAsked, mapped);
}

// A question that was only loaded is written back as the bytes it was read from, whatever an
// editor does to the others; here it holds the bytes the code page leaves undefined.
void QuestionBankFileTest::savingKeepsUntouchedQuestionsByteForByte()
{
    const QByteArray undefined = hex("0200818D"
                                     "02008F90"
                                     "01009D"
                                     "0000"
                                     "0000"
                                     "03");
    const QByteArray abcRecord = OneQuestionBank.mid(2);
    QVERIFY(m_folder->write(FileName, hex("0300") + undefined + abcRecord + undefined + hex("FFFF")));

    QuestionBank bank = loadQuestionBank(m_folder->dataFolder());
    QCOMPARE(bank.count(), 3);
    QCOMPARE(bank.at(1), abcQuestion());
    // Position 1 is replaced, positions 3 and 4 are appended and 4 is dropped again. That leaves
    // four questions, of which 0 and 2 still come from the file.
    bank.set(1, QuestionRecord{});
    bank.append(abcQuestion());
    bank.append(numbered(5));
    bank.removeLast();
    saveQuestionBank(m_folder->dataFolder(), bank);

    const QByteArray emptyQuestion = hex("0000"
                                         "0000"
                                         "0000"
                                         "0000"
                                         "0000"
                                         "00");
    // Kept and new questions come out in the order of their positions. The trailing FFFF must not
    // be carried along, or it would be read as the start of the fourth question.
    QCOMPARE(m_folder->read(FileName), hex("0400") + undefined + emptyQuestion + undefined + abcRecord);
    // The bank loaded afresh has no edits and the other one has, yet they must compare equal.
    QCOMPARE(loadQuestionBank(m_folder->dataFolder()), bank);
}

// Removing the file's last questions drops their edits; what is appended then takes their places.
void QuestionBankFileTest::removingEditedQuestionsOfTheFile()
{
    saveQuestionBank(m_folder->dataFolder(), {numbered(1), numbered(2), numbered(3)});
    QuestionBank bank = loadQuestionBank(m_folder->dataFolder());
    // Positions 1 and 2 get edits, both questions are removed, and q9 takes position 1. If the
    // edit there outlived the removal, q7 would come back in its place.
    bank.set(1, numbered(7));
    bank.set(2, numbered(8));
    bank.removeLast();
    bank.removeLast();
    bank.append(numbered(9));
    QCOMPARE(bank.at(1), numbered(9));
    // Position 1 counts as changed although it was appended, because the file holds q2 there.
    // Position 2 no longer exists and may not be listed.
    QCOMPARE(bank.changedPositions(), std::vector<int>{1});
    bank.set(1, numbered(5));
    saveQuestionBank(m_folder->dataFolder(), bank);
    QCOMPARE(loadQuestionBank(m_folder->dataFolder()).questions(),
             (std::vector<QuestionRecord>{numbered(1), numbered(5)}));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file is included below
// because the class with Q_OBJECT stands in a source file and not in a header.
QTEST_GUILESS_MAIN(QuestionBankFileTest)
#include "QuestionBankFileTest.moc"
