/*
 * Checks the conversion between single-byte text and UTF-8 in both directions, first with tables
 * of chosen cases and then with all 256 byte values. Bytes become characters without loss, while
 * characters that have no byte, zero characters and malformed UTF-8 become question marks. The
 * tables hold QByteArray values and convert them through std::string, which keeps zero bytes.
 */
#include "CodePage.h"

#include <QSet>
#include <QTest>

using namespace ExamData;

class CodePageTest : public QObject {
    Q_OBJECT

private slots:
    void toUtf8_data();
    void toUtf8();
    void fromUtf8_data();
    void fromUtf8();
    void everyByteRoundTrips();
};

void CodePageTest::toUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("ascii") << QByteArray("Az09") << QByteArray("Az09");
    QTest::newRow("euro sign") << QByteArray("\x80") << QByteArray("\xE2\x82\xAC");
    // A byte with no character of its own becomes the control character of the same number: 81 is
    // U+0081, in UTF-8 C2 81.
    QTest::newRow("undefined 81") << QByteArray("\x81") << QByteArray("\xC2\x81");
    QTest::newRow("undefined 8D") << QByteArray("\x8D") << QByteArray("\xC2\x8D");
    QTest::newRow("undefined 8F") << QByteArray("\x8F") << QByteArray("\xC2\x8F");
    QTest::newRow("undefined 90") << QByteArray("\x90") << QByteArray("\xC2\x90");
    QTest::newRow("undefined 9D") << QByteArray("\x9D") << QByteArray("\xC2\x9D");
    QTest::newRow("trade mark 99") << QByteArray("\x99") << QByteArray("\xE2\x84\xA2");
    QTest::newRow("Y diaeresis 9F") << QByteArray("\x9F") << QByteArray("\xC5\xB8");
    QTest::newRow("no-break space A0") << QByteArray("\xA0") << QByteArray("\xC2\xA0");
    QTest::newRow("latin-1 E9 and FF") << QByteArray("\xE9\xFF") << QByteArray("\xC3\xA9\xC3\xBF");
    // Converted bytes stand between long plain runs and at the very end, so text on both sides
    // must keep its place as the output grows.
    QTest::newRow("high bytes among long ascii runs")
        << QByteArray("abcdefghijk\x80lmnopqrstuvw\xE9xyz0123456789\x9F")
        << QByteArray("abcdefghijk\xE2\x82\xAClmnopqrstuvw\xC3\xA9xyz0123456789\xC5\xB8");
}

void CodePageTest::toUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, utf8);
    QCOMPARE(QByteArray::fromStdString(CodePage::toUtf8(bytes.toStdString())), utf8);
}

void CodePageTest::fromUtf8_data()
{
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("ascii") << QByteArray("Ann Lee") << QByteArray("Ann Lee");
    QTest::newRow("euro sign") << QByteArray("\xE2\x82\xAC") << QByteArray("\x80");
    QTest::newRow("C1 control 81") << QByteArray("\xC2\x81") << QByteArray("\x81");
    QTest::newRow("C1 control 9D") << QByteArray("\xC2\x9D") << QByteArray("\x9D");
    QTest::newRow("e acute") << QByteArray("caf\xC3\xA9") << QByteArray("caf\xE9");
    // Byte 80 is the euro sign, so U+0080 has no byte left to stand for it.
    QTest::newRow("C1 control without a byte") << QByteArray("\xC2\x80") << QByteArray("?");
    QTest::newRow("not in code page") << QByteArray("a\xC4\x80z") << QByteArray("a?z");
    QTest::newRow("four-byte character, one mark") << QByteArray("\xF0\x9F\x98\x80") << QByteArray("?");
    // The explicit length is needed, as a QByteArray made from a plain literal ends at the first
    // zero.
    QTest::newRow("zero character") << QByteArray("a\0b", 3) << QByteArray("a?b");
    QTest::newRow("zero characters in a long ascii run")
        << QByteArray("abcdefgh\0ijklmnop\0q\xC3\xA9rstuvwxyz\0", 31)
        << QByteArray("abcdefgh?ijklmnop?q\xE9rstuvwxyz?");
    QTest::newRow("lone continuation byte") << QByteArray("a\x80z") << QByteArray("a?z");
    // The two bytes of the cut sequence give one mark together, and the z after them is not
    // swallowed.
    QTest::newRow("cut sequence before ascii") << QByteArray("\xE2\x82z") << QByteArray("?z");
    QTest::newRow("cut sequence at the end") << QByteArray("z\xE2\x82") << QByteArray("z?");
    // Neither byte can start a character, so each gets its own mark, unlike the complete but
    // forbidden sequences below, which get one each.
    QTest::newRow("invalid lead bytes") << QByteArray("\xC0\xFF") << QByteArray("??");
    QTest::newRow("overlong encoding") << QByteArray("\xE0\x81\x81") << QByteArray("?");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << QByteArray("?");
    QTest::newRow("beyond unicode") << QByteArray("\xF4\x90\x80\x80") << QByteArray("?");
}

void CodePageTest::fromUtf8()
{
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, bytes);
    QCOMPARE(QByteArray::fromStdString(CodePage::fromUtf8(utf8.toStdString())), bytes);
}

void CodePageTest::everyByteRoundTrips()
{
    QSet<QByteArray> characters;
    for (int value = 0; value < 256; ++value) {
        const std::string byte(1, static_cast<char>(value));
        const std::string utf8 = CodePage::toUtf8(byte);
        characters.insert(QByteArray::fromStdString(utf8));
        // Zero is left out because fromUtf8 turns it into a question mark; its UTF-8 text still
        // counts in the set.
        if (value != 0)
            QCOMPARE(CodePage::fromUtf8(utf8), byte);
    }
    // 256 different texts mean that no two bytes share a character.
    QCOMPARE(characters.size(), 256);
}

QTEST_GUILESS_MAIN(CodePageTest)
#include "CodePageTest.moc"
