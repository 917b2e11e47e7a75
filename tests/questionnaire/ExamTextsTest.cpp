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
    void tickWidening_data();
    void tickWidening();
};

void ExamTextsTest::shortDate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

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

void ExamTextsTest::tickWidening_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("now");
    QTest::addColumn<int>("elapsed");

    constexpr int largest = std::numeric_limits<std::int32_t>::max();
    constexpr int smallest = std::numeric_limits<std::int32_t>::min();
    QTest::newRow("plain") << 1000 << 66400 << 65400;
    QTest::newRow("across the sign change") << largest - 100 << smallest + 99 << 200;
    QTest::newRow("across the 32-bit wrap") << -1 << 4 << 5;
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
    const TickClock ticks(clock);
    clock.now = now;
    QCOMPARE(ticks.milliseconds(), std::int64_t{elapsed});
}

QTEST_GUILESS_MAIN(ExamTextsTest)
#include "ExamTextsTest.moc"
