#include "DataFileError.h"
#include "DataTestSupport.h"
#include "QuestionBankFile.h"
#include "QuestionBankFormat.h"

#include <QTest>

#include <cerrno>
#include <cstring>
#include <unistd.h>

using namespace ExamData;
using namespace ExamData::QuestionBankFile;
using DataTest::Hex;

namespace {

// The bank of one question "abc" with answers a1 b2 c3 d4, the third one correct.
const QByteArray WorkedExample = Hex("0100"
                                     "0300616263"
                                     "02006131"
                                     "02006232"
                                     "02006333"
                                     "02006434"
                                     "02");

QuestionRecord WorkedQuestion()
{
    return {"abc", {"a1", "b2", "c3", "d4"}, 2};
}

QuestionRecord Numbered(int number)
{
    const std::string text = "q" + std::to_string(number);
    return {text, {text + "a", text + "b", text + "c", text + "d"}, static_cast<std::uint8_t>(number % 4)};
}

} // namespace

class QuestionBankFileTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void savesTheWorkedExample();
    void loadsTheWorkedExample();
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
    void savingKeepsUntouchedQuestionsByteForByte();
    void removingEditedQuestionsOfTheFile();

private:
    std::unique_ptr<DataTest::Folder> folder;
};

void QuestionBankFileTest::init()
{
    folder = std::make_unique<DataTest::Folder>();
    QVERIFY(folder->IsValid());
}

void QuestionBankFileTest::savesTheWorkedExample()
{
    SaveQuestionBank(folder->Path(), {WorkedQuestion()});
    QCOMPARE(folder->Read(FileName), WorkedExample);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void QuestionBankFileTest::loadsTheWorkedExample()
{
    QVERIFY(folder->Write(FileName, WorkedExample));
    const std::vector<QuestionRecord> bank = LoadQuestionBank(folder->Path()).Questions();
    QCOMPARE(bank.size(), 1u);
    QCOMPARE(bank[0], WorkedQuestion());
    QCOMPARE(ReadQuestionCount(folder->Path()), std::int16_t{1});
}

void QuestionBankFileTest::emptyBank()
{
    SaveQuestionBank(folder->Path(), {});
    QCOMPARE(folder->Read(FileName), Hex("0000"));
    QVERIFY(LoadQuestionBank(folder->Path()).Empty());
    QCOMPARE(ReadQuestionCount(folder->Path()), std::int16_t{0});
}

void QuestionBankFileTest::emptyQuestionTakesElevenBytes()
{
    SaveQuestionBank(folder->Path(), {QuestionRecord{}});
    QCOMPARE(folder->Read(FileName), Hex("0100" "0000" "0000" "0000" "0000" "0000" "00"));
    QCOMPARE(LoadQuestionBank(folder->Path()).Questions(), std::vector<QuestionRecord>{QuestionRecord{}});
}

void QuestionBankFileTest::saveOverALongerBankLeavesOnlyTheNewOne()
{
    std::vector<QuestionRecord> ten;
    for (int number = 1; number <= 10; ++number)
        ten.push_back(Numbered(number));
    SaveQuestionBank(folder->Path(), ten);
    QCOMPARE(LoadQuestionBank(folder->Path()).Questions(), ten);

    SaveQuestionBank(folder->Path(), {WorkedQuestion()});
    QCOMPARE(folder->Read(FileName), WorkedExample);
}

void QuestionBankFileTest::saveReplacesALeftoverTemporaryFile()
{
    QVERIFY(folder->Write(TemporaryFileName(getpid()).c_str(), QByteArray(4096, '\x55')));
    SaveQuestionBank(folder->Path(), {WorkedQuestion()});
    QCOMPARE(folder->Read(FileName), WorkedExample);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void QuestionBankFileTest::everyByteValueSurvivesLoadAndSave()
{
    // A question text with all 256 byte values (a length-prefixed text can hold the zero byte),
    // and the high half again in the last answer.
    QByteArray allBytes;
    for (int value = 0; value < 256; ++value)
        allBytes += static_cast<char>(value);
    const QByteArray fixture = Hex("0100") + Hex("0001") + allBytes + Hex("0000") + Hex("0100") + "x" + Hex("0000")
                               + Hex("8000") + allBytes.mid(128) + Hex("03");
    QVERIFY(folder->Write(FileName, fixture));

    const std::vector<QuestionRecord> bank = LoadQuestionBank(folder->Path()).Questions();
    QCOMPARE(bank.size(), 1u);
    SaveQuestionBank(folder->Path(), bank);
    QCOMPARE(folder->Read(FileName), fixture);
}

void QuestionBankFileTest::correctAnswerOutOfRangeLoadsAsStored()
{
    QByteArray fixture = WorkedExample;
    fixture[fixture.size() - 1] = '\xC8';
    QVERIFY(folder->Write(FileName, fixture));
    const std::vector<QuestionRecord> bank = LoadQuestionBank(folder->Path()).Questions();
    QCOMPARE(bank.size(), 1u);
    QCOMPARE(bank[0].CorrectAnswer, std::uint8_t{200});
    SaveQuestionBank(folder->Path(), bank);
    QCOMPARE(folder->Read(FileName), fixture);
}

void QuestionBankFileTest::trailingBytesAreIgnored()
{
    QVERIFY(folder->Write(FileName, WorkedExample + Hex("FFFF0700")));
    QCOMPARE(LoadQuestionBank(folder->Path()).Questions(), std::vector<QuestionRecord>{WorkedQuestion()});
    QCOMPARE(ReadQuestionCount(folder->Path()), std::int16_t{1});
}

void QuestionBankFileTest::absentFileIsEmptyAndStaysAbsent()
{
    QVERIFY(LoadQuestionBank(folder->Path()).Empty());
    QCOMPARE(ReadQuestionCount(folder->Path()), std::int16_t{0});
    QVERIFY(folder->Entries().isEmpty());
}

void QuestionBankFileTest::readQuestionCountIgnoresDamagedRecords()
{
    QVERIFY(folder->Write(FileName, Hex("0500" "FFFF")));
    QVERIFY_THROWS_EXCEPTION(DamagedFileError, LoadQuestionBank(folder->Path()));
    QCOMPARE(ReadQuestionCount(folder->Path()), std::int16_t{5});
}

void QuestionBankFileTest::tooLargeIsRefusedBeforeWriting_data()
{
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("textBytes");

    QTest::newRow("one question too many") << MaxQuestionCount + 1 << 0;
    QTest::newRow("one byte too many in a text") << 1 << 32768;
}

void QuestionBankFileTest::tooLargeIsRefusedBeforeWriting()
{
    QFETCH(int, questions);
    QFETCH(int, textBytes);

    QVERIFY(folder->Write(FileName, WorkedExample));
    std::vector<QuestionRecord> bank(static_cast<std::size_t>(questions));
    bank.back().AnswerText[3] = std::string(static_cast<std::size_t>(textBytes), 'x');

    QVERIFY_THROWS_EXCEPTION(QuestionBankTooLargeError, SaveQuestionBank(folder->Path(), bank));
    QCOMPARE(folder->Read(FileName), WorkedExample);
    QCOMPARE(folder->Entries(), QStringList{FileName});
}

void QuestionBankFileTest::textAtTheLengthLimitIsSaved_data()
{
    QTest::addColumn<QByteArray>("character");
    QTest::addColumn<char>("byte");

    QTest::newRow("one byte in memory") << QByteArray("x") << 'x';
    QTest::newRow("two bytes in memory, one in the file") << QByteArray("\xC3\xA9") << '\xE9';
}

void QuestionBankFileTest::textAtTheLengthLimitIsSaved()
{
    QFETCH(QByteArray, character);
    QFETCH(char, byte);

    QuestionRecord question;
    for (int count = 0; count < 32767; ++count)
        question.QuestionText += character.toStdString();
    SaveQuestionBank(folder->Path(), {question});

    const QByteArray bytes = folder->Read(FileName);
    QCOMPARE(bytes.size(), 2 + 11 + 32767);
    QCOMPARE(bytes.mid(2, 2), Hex("FF7F"));
    QCOMPARE(bytes.mid(4, 32767), QByteArray(32767, byte));
    QCOMPARE(LoadQuestionBank(folder->Path()).Questions(), std::vector<QuestionRecord>{question});
}

void QuestionBankFileTest::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("offset");

    QTest::newRow("one byte") << Hex("01") << quint64{0};
    QTest::newRow("negative count") << Hex("FFFF") + WorkedExample.mid(2) << quint64{0};
    QTest::newRow("count without records") << Hex("0100") << quint64{2};
    QTest::newRow("huge count") << Hex("FF7F") + WorkedExample.mid(2) << quint64(WorkedExample.size());
    QTest::newRow("text runs past the end") << Hex("0100" "0500616263") << quint64{2};
    QTest::newRow("negative text length") << Hex("0100" "0000" "FFFF" "6161") << quint64{4};
    QTest::newRow("no correct answer byte") << Hex("0100" "0000" "0000" "0000" "0000" "0000") << quint64{12};
    QTest::newRow("second question cut") << Hex("0200") + WorkedExample.mid(2) + Hex("0100") << quint64{24};
}

void QuestionBankFileTest::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, offset);

    QVERIFY(folder->Write(FileName, bytes));
    try {
        LoadQuestionBank(folder->Path());
        QFAIL("a damaged bank loaded");
    } catch (const DamagedFileError &error) {
        QCOMPARE(error.Offset(), offset);
        QCOMPARE(error.Path(), folder->File(FileName).toStdString());
        const QByteArray message(error.what());
        QVERIFY2(message.startsWith(QByteArray::fromStdString(error.Path() + " is damaged at byte "
                                                              + std::to_string(offset) + ": ")),
                 message.constData());
    }
    QCOMPARE(folder->Read(FileName), bytes);
}

void QuestionBankFileTest::everyTruncationIsReported()
{
    const std::vector<QuestionRecord> bank{WorkedQuestion(), QuestionRecord{}, Numbered(7)};
    SaveQuestionBank(folder->Path(), bank);
    const QByteArray whole = folder->Read(FileName);

    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
        QVERIFY(folder->Write(FileName, whole.left(cut)));
        try {
            LoadQuestionBank(folder->Path());
            QFAIL(qPrintable(QString("a bank cut at %1 bytes loaded").arg(cut)));
        } catch (const DamagedFileError &error) {
            QVERIFY2(error.Offset() <= static_cast<quint64>(cut), qPrintable(QString("cut at %1").arg(cut)));
        }
        if (cut < 2)
            QVERIFY_THROWS_EXCEPTION(DamagedFileError, ReadQuestionCount(folder->Path()));
        else
            QCOMPARE(ReadQuestionCount(folder->Path()), std::int16_t{3});
    }
}

void QuestionBankFileTest::fileSystemFailureNamesThePath()
{
    QVERIFY(QDir(folder->File(FileName)).mkpath("."));
    try {
        LoadQuestionBank(folder->Path());
        QFAIL("a folder loaded as a bank");
    } catch (const NotRegularFileError &error) {
        QCOMPARE(int(error.Found()), int(NotRegularFileError::Kind::Folder));
        QCOMPARE(QByteArray(error.what()),
                 QByteArray::fromStdString(error.Path() + " is a folder, not a data file; the exam suite reads "
                                                          "and writes only regular files"));
    }
}

// Refused from its size alone: nothing of it is read.
void QuestionBankFileTest::fileLargerThanAnyBankIsDamaged()
{
    QVERIFY(folder->Write(FileName, WorkedExample));
    QVERIFY(QFile::resize(folder->File(FileName), qint64(Detail::MaxQuestionBankFileSize) + 1));
    try {
        LoadQuestionBank(folder->Path());
        QFAIL("a file larger than any bank was loaded");
    } catch (const DamagedFileError &error) {
        QCOMPARE(error.Offset(), Detail::MaxQuestionBankFileSize);
    }
}

// A question that was only loaded is written back as the bytes it was read from, whatever an
// editor does to the others; here it holds the bytes the code page leaves undefined.
void QuestionBankFileTest::savingKeepsUntouchedQuestionsByteForByte()
{
    const QByteArray undefined = Hex("0200818D" "02008F90" "01009D" "0000" "0000" "03");
    const QByteArray worked = WorkedExample.mid(2);
    QVERIFY(folder->Write(FileName, Hex("0300") + undefined + worked + undefined + Hex("FFFF")));

    QuestionBank bank = LoadQuestionBank(folder->Path());
    QCOMPARE(bank.Count(), 3);
    QCOMPARE(bank.At(1), WorkedQuestion());
    bank.Set(1, QuestionRecord{});
    bank.Append(WorkedQuestion());
    bank.Append(Numbered(5));
    bank.RemoveLast();
    SaveQuestionBank(folder->Path(), bank);

    const QByteArray emptyQuestion = Hex("0000" "0000" "0000" "0000" "0000" "00");
    QCOMPARE(folder->Read(FileName), Hex("0400") + undefined + emptyQuestion + undefined + worked);
    QCOMPARE(LoadQuestionBank(folder->Path()), bank);
}

// Removing the file's last questions drops their edits; what is appended then takes their places.
void QuestionBankFileTest::removingEditedQuestionsOfTheFile()
{
    SaveQuestionBank(folder->Path(), {Numbered(1), Numbered(2), Numbered(3)});
    QuestionBank bank = LoadQuestionBank(folder->Path());
    bank.Set(1, Numbered(7));
    bank.Set(2, Numbered(8));
    bank.RemoveLast();
    bank.RemoveLast();
    bank.Append(Numbered(9));
    QCOMPARE(bank.At(1), Numbered(9));
    QCOMPARE(bank.ChangedPositions(), std::vector<int>{1});
    bank.Set(1, Numbered(5));
    SaveQuestionBank(folder->Path(), bank);
    QCOMPARE(LoadQuestionBank(folder->Path()).Questions(), (std::vector<QuestionRecord>{Numbered(1), Numbered(5)}));
}

QTEST_GUILESS_MAIN(QuestionBankFileTest)
#include "QuestionBankFileTest.moc"
