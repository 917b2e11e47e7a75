/*
 * Pins down the two things made from an exam's score: the text of the percentage and the verdict.
 * Both tests build the score with scorePercent from the number of questions and the number of
 * wrong answers, while their tables give the right ones, so each test subtracts first.
 */
#include "ExamScore.h"

#include <QTest>

class ExamScoreTest : public QObject {
    Q_OBJECT

private slots:
    void percent_data();
    void percent();
    void verdict_data();
    void verdict();
};

void ExamScoreTest::percent_data()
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
    // The 15 digits are significant ones, so the zeros after the separator do not count, and even
    // the smallest score is written without an exponent.
    QTest::newRow("smallest, no exponent") << 1 << 32767 << c << "0.00305185094759972";
    QTest::newRow("largest below 100") << 32766 << 32767 << c << "99.9969481490524";
    QTest::newRow("German separator") << 2 << 3 << german << "66,6666666666667";
    QTest::newRow("German whole, no separator") << 15 << 20 << german << "75";
}

void ExamScoreTest::percent()
{
    QFETCH(int, correct);
    QFETCH(int, questions);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);

    // For 2 of 3 this asks for the score of 3 questions with 1 wrong.
    QCOMPARE(percentText(scorePercent(questions, questions - correct), locale), text);
}

void ExamScoreTest::verdict_data()
{
    QTest::addColumn<int>("correct");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("passed");

    QTest::newRow("exactly 70 fails") << 7 << 10 << false;
    QTest::newRow("80 passes") << 8 << 10 << true;
    QTest::newRow("71.4 passes") << 5 << 7 << true;
    // The limit is strict and must not be blurred by rounding: 70 percent of 32767 is 22936.9, so
    // 22936 fails and 22937 passes.
    QTest::newRow("just below 70 fails") << 22936 << 32767 << false;
    QTest::newRow("just above 70 passes") << 22937 << 32767 << true;
    QTest::newRow("all wrong fails") << 0 << 3 << false;
}

void ExamScoreTest::verdict()
{
    QFETCH(int, correct);
    QFETCH(int, questions);
    QFETCH(bool, passed);

    QCOMPARE(isPassed(scorePercent(questions, questions - correct)), passed);
}

QTEST_GUILESS_MAIN(ExamScoreTest)
#include "ExamScoreTest.moc"
