/*
 * Checks two formatters of seconds, each against a table filled by the data method of the same
 * name; the text must match exactly. The tables also fix how the two differ on negative times.
 */
#include "TimeText.h"

#include <QTest>

class TimeTextTest : public QObject {
    Q_OBJECT

private slots:
    void minutesSeconds_data();
    void minutesSeconds();
    void hoursMinutesSeconds_data();
    void hoursMinutesSeconds();
};

void TimeTextTest::minutesSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0:00";
    QTest::newRow("one digit seconds") << 9 << "0:09";
    QTest::newRow("just under a minute") << 59 << "0:59";
    QTest::newRow("padded seconds") << 65 << "1:05";
    QTest::newRow("two digit seconds") << 125 << "2:05";
    QTest::newRow("whole minutes") << 600 << "10:00";
    QTest::newRow("minutes not capped at an hour") << 4500 << "75:00";
    // Division truncates toward zero, so -65 gives -1 minute and -5 seconds: both parts carry the
    // sign, and the seconds get no leading zero.
    QTest::newRow("negative, sign of the dividend") << -65 << "-1:-5";
    QTest::newRow("largest stored time") << 2147483 << "35791:23";
}

void TimeTextTest::minutesSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(minutesSecondsText(seconds), text);
}

void TimeTextTest::hoursMinutesSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");

    QTest::newRow("zero") << 0 << "0:00:00";
    QTest::newRow("padded minutes and seconds") << 3725 << "1:02:05";
    QTest::newRow("just under an hour") << 3599 << "0:59:59";
    QTest::newRow("hours not capped at a day") << 90000 << "25:00:00";
    // Here the sign stands once, before the parts of 65 seconds.
    QTest::newRow("negative") << -65 << "-0:01:05";
    // 596 hours are 2145600 seconds; the remaining 1883 are 31 minutes and 23 seconds.
    QTest::newRow("largest stored time") << 2147483 << "596:31:23";
}

void TimeTextTest::hoursMinutesSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(hoursMinutesSecondsText(seconds), text);
}

QTEST_GUILESS_MAIN(TimeTextTest)
#include "TimeTextTest.moc"
