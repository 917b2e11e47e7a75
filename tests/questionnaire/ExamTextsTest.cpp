#include "ExamClock.h"
#include "ExamTexts.h"

#include <QTest>

#include <limits>

class ExamTextsTest : public QObject {
    Q_OBJECT

private slots:
    void percent_data();
    void percent();
    void shortDate_data();
    void shortDate();
    void ticksBetween_data();
    void ticksBetween();
};

void ExamTextsTest::percent_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("2 of 3, 15 digits rounded") << 2 << 3 << us << "66.6666666666667";
    QTest::newRow("15 of 20, whole") << 15 << 20 << us << "75";
    QTest::newRow("7 of 10, exactly 70") << 7 << 10 << us << "70";
    QTest::newRow("5 of 7") << 5 << 7 << us << "71.4285714285714";
    QTest::newRow("all right") << 12 << 12 << us << "100";
    QTest::newRow("all wrong") << 0 << 12 << us << "0";
    QTest::newRow("smallest, no exponent") << 1 << 32767 << c << "0.00305185094759972";
    QTest::newRow("largest below 100") << 32766 << 32767 << c << "99.9969481490524";
    QTest::newRow("German separator") << 2 << 3 << german << "66,6666666666667";
    QTest::newRow("German whole, no separator") << 15 << 20 << german << "75";
}

// The percentage is computed as the summary computes it, so the rounding is the real one.
void ExamTextsTest::percent()
{
    QFETCH(int, correct);
    QFETCH(int, questions);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);

    const double percent = static_cast<double>(correct) / static_cast<double>(questions) * 100.0;
    QCOMPARE(PercentText(percent, locale), text);
}

void ExamTextsTest::shortDate_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("en_US, year widened") << QLocale(QLocale::English, QLocale::UnitedStates) << "3/4/2024";
    QTest::newRow("de_DE, year widened") << QLocale(QLocale::German, QLocale::Germany) << "04.03.2024";
    QTest::newRow("en_GB, four digits already") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                                << "04/03/2024";
}

void ExamTextsTest::shortDate()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);

    QCOMPARE(ShortDateText(QDate(2024, 3, 4), locale), text);
}

void ExamTextsTest::ticksBetween_data()
{
    QTest::addColumn<int>("mark");
    QTest::addColumn<int>("now");
    QTest::addColumn<int>("elapsed");

    constexpr int largest = std::numeric_limits<std::int32_t>::max();
    constexpr int smallest = std::numeric_limits<std::int32_t>::min();
    QTest::newRow("plain") << 1000 << 66400 << 65400;
    QTest::newRow("across the sign change") << largest - 100 << smallest + 99 << 200;
    QTest::newRow("across the 32-bit wrap") << -1 << 4 << 5;
    QTest::newRow("resume: elapsed time taken off across the wrap") << 20000 << smallest + 10
                                                                << largest - 19989;
}

void ExamTextsTest::ticksBetween()
{
    QFETCH(int, mark);
    QFETCH(int, now);
    QFETCH(int, elapsed);

    QCOMPARE(TicksBetween(mark, now), elapsed);
}

QTEST_GUILESS_MAIN(ExamTextsTest)
#include "ExamTextsTest.moc"
