/*
 * Checks how dates are written and read back for a locale, and how a 32-bit tick count is turned
 * into elapsed milliseconds. The first two tests go in opposite directions, from a date to its
 * text and from a text to its date. The third sets a mark on the fake clock, moves the clock and
 * reads the difference.
 */
#include "ExamTexts.h"

#include "DateText.h"
#include "FakeClock.h"
#include "TickClock.h"

#include <QTest>

#include <limits>

class ExamTextsTest : public QObject {
    Q_OBJECT

private slots:
    void shortDate_data();
    void shortDate();
    void finishDates_data();
    void finishDates();
    void tickWidening_data();
    void tickWidening();
};

void ExamTextsTest::shortDate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    // The rows all write 4 March 2024, so what differs between them is the locale's order, zeros
    // and separators.
    QTest::newRow("en_US, year widened") << QLocale(QLocale::English, QLocale::UnitedStates) << "3/4/2024";
    QTest::newRow("de_DE, year widened") << QLocale(QLocale::German, QLocale::Germany) << "04.03.2024";
    QTest::newRow("en_GB, four digits already")
        << QLocale(QLocale::English, QLocale::UnitedKingdom) << "04/03/2024";
}

void ExamTextsTest::shortDate()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);

    QCOMPARE(shortDateText(QDate(2024, 3, 4), locale), text);
}

void ExamTextsTest::finishDates_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // null: not read as a date

    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale american(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("the locale's short date") << german << "04.03.2024" << QDate(2024, 3, 4);
    QTest::newRow("the short date in figures with zeros") << american << "03/04/2024" << QDate(2024, 3, 4);
    QTest::newRow("the short date in figures without zeros") << german << "4.3.2024" << QDate(2024, 3, 4);
    QTest::newRow("year, month and day in any locale") << german << "2027-01-01" << QDate(2027, 1, 1);
    QTest::newRow("year, month and day in the C locale") << QLocale::c() << "2024-03-04" << QDate(2024, 3, 4);
    // In another locale this text would be a date; here it must stay unread, not be taken with day
    // and month exchanged.
    QTest::newRow("another locale's order") << german << "3/4/2024" << QDate();
    QTest::newRow("no such day") << german << "2024-02-30" << QDate();
    QTest::newRow("words") << german << "yesterday" << QDate();
}

// Every form the suite writes a finish date in is read as the day it names.
void ExamTextsTest::finishDates()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);

    // A text that is not read yields no value, which becomes a null date, so one comparison serves
    // the readable and the unreadable rows.
    QCOMPARE(readShortDate(text, locale).value_or(QDate()), date);
}

void ExamTextsTest::tickWidening_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("now");
    QTest::addColumn<int>("elapsed");

    constexpr int largest = std::numeric_limits<std::int32_t>::max();
    constexpr int smallest = std::numeric_limits<std::int32_t>::min();
    QTest::newRow("plain") << 1000 << 66400 << 65400;
    // 100 ms up to the largest value, 1 across the edge and 99 beyond it make 200.
    QTest::newRow("across the sign change") << largest - 100 << smallest + 99 << 200;
    QTest::newRow("across the 32-bit wrap") << -1 << 4 << 5;
    // From 20000 to the largest value is largest - 20000; 1 for the edge and 10 beyond it give
    // largest - 19989.
    QTest::newRow("resume: elapsed time taken off across the wrap")
        << 20000 << smallest + 10 << largest - 19989;
}

// The 32-bit tick count widened: the milliseconds from `mark` to `now`, right across its wrap.
void ExamTextsTest::tickWidening()
{
    QFETCH(int, mark);
    QFETCH(int, now);
    QFETCH(int, elapsed);

    FakeClock clock;
    clock.now = mark;
    // The clock's reading at this moment becomes the mark, so `mark` must be set before this line
    // and `now` after it.
    const TickClock ticks(clock);
    clock.now = now;
    QCOMPARE(ticks.milliseconds(), std::int64_t{elapsed});
}

QTEST_GUILESS_MAIN(ExamTextsTest)
#include "ExamTextsTest.moc"
