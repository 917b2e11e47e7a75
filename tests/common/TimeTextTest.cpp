#include "TimeText.h"

#include <QTest>

class TimeTextTest : public QObject {
    Q_OBJECT

private slots:
    void minutesSeconds_data();
    void minutesSeconds();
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
    QTest::newRow("negative, sign of the dividend") << -65 << "-1:-5";
    QTest::newRow("largest stored time") << 2147483 << "35791:23";
}

void TimeTextTest::minutesSeconds()
{
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(MinutesSecondsText(seconds), text);
}

QTEST_GUILESS_MAIN(TimeTextTest)
#include "TimeTextTest.moc"
