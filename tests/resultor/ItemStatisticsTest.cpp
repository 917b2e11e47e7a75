#include "ItemStatistics.h"

#include <QTest>

#include <cmath>

using ExamData::TestRecord;

namespace {

TestRecord wrongAt(std::vector<std::int16_t> positions)
{
    return {1, "A", "B", "3/4/2024", 60000, std::move(positions)};
}

ResultsSnapshot snapshot(int questionCount, std::vector<TestRecord> records)
{
    ResultsSnapshot results;
    results.questionCount = questionCount;
    results.records = std::move(records);
    return results;
}

// Four exams on five questions, worked out by hand. Right answers (1) and totals:
//            Q1 Q2 Q3 Q4 Q5  total
//   exam A    1  0  1  1  0    3
//   exam B    0  1  0  1  0    2
//   exam C    0  1  0  1  0    2
//   exam D    1  1  1  1  0    4
// Q1 (and Q3): right 1,0,0,1 against the rest 2,2,2,3: r = 0.5 / sqrt(1 * 0.75) = 1/sqrt(3).
// Q2: right 0,1,1,1 against the rest 3,1,1,3: r = -1 / sqrt(0.75 * 4) = -1/sqrt(3).
// Q4 and Q5: every exam answered alike, so no correlation.
ResultsSnapshot fourExams()
{
    return snapshot(5, {wrongAt({1, 4}), wrongAt({0, 2, 4}), wrongAt({4, 0, 2}), wrongAt({4})});
}

// Question 4 of eight is keyed wrongly: the four exams that know the subject choose the right
// answer and are marked wrong for it, the four weaker ones choose the answer marked correct and
// miss three or more of the others. Its discrimination is -0.94; those of the others are 0 or
// 0.52.
ResultsSnapshot plantedWrongKey()
{
    return snapshot(8, {wrongAt({3}), wrongAt({3}), wrongAt({3}), wrongAt({3}), wrongAt({0, 1, 2}),
                        wrongAt({4, 5, 6}), wrongAt({0, 5, 7}), wrongAt({1, 2, 4, 6, 7})});
}

} // namespace

class ItemStatisticsTest : public QObject {
    Q_OBJECT

private slots:
    void byHand_data();
    void byHand();
    void worstFirst();
    void onlyScorableResults_data();
    void onlyScorableResults();
    void flags();
    void wrongKeyFlaggedFirst();
};

void ItemStatisticsTest::byHand_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<int>("wrong");
    QTest::addColumn<double>("facility");
    QTest::addColumn<double>("discrimination"); // NaN: none

    const double none = std::nan("");
    QTest::newRow("Q1") << 0 << 2 << 0.5 << 1 / std::sqrt(3.0);
    QTest::newRow("Q2") << 1 << 1 << 0.75 << -1 / std::sqrt(3.0);
    QTest::newRow("Q3") << 2 << 2 << 0.5 << 1 / std::sqrt(3.0);
    QTest::newRow("Q4, all right") << 3 << 0 << 1.0 << none;
    QTest::newRow("Q5, all wrong") << 4 << 4 << 0.0 << none;
}

void ItemStatisticsTest::byHand()
{
    QFETCH(int, question);
    QFETCH(int, wrong);
    QFETCH(double, facility);
    QFETCH(double, discrimination);

    const std::vector<QuestionStatistics> statistics = itemStatistics(fourExams());
    QCOMPARE(statistics.size(), std::size_t(5));
    const auto found = std::find_if(statistics.begin(), statistics.end(),
                                    [&](const QuestionStatistics &q) { return q.position == question; });
    QVERIFY(found != statistics.end());
    QCOMPARE(found->exams, 4);
    QCOMPARE(found->wrong, wrong);
    QCOMPARE(found->facility, facility);
    QCOMPARE(found->discrimination.has_value(), !std::isnan(discrimination));
    if (found->discrimination)
        QVERIFY2(std::abs(*found->discrimination - discrimination) < 1e-12,
                 qPrintable(QString::number(*found->discrimination)));
}

// Flagged first, the lowest discrimination first (none counting as 0), then the facility
// farthest from the band; the unflagged in bank order.
void ItemStatisticsTest::worstFirst()
{
    std::vector<int> order;
    for (const QuestionStatistics &question : itemStatistics(fourExams()))
        order.push_back(question.position);
    QCOMPARE(order, (std::vector<int>{1, 4, 3, 0, 2}));
}

void ItemStatisticsTest::onlyScorableResults_data()
{
    QTest::addColumn<int>("questionCount");
    QTest::addColumn<int>("counted");

    QTest::newRow("a position the bank no longer has") << 4 << 2;
    QTest::newRow("no bank") << 0 << -1;
}

// Two sound exams, one that names a question beyond the bank and one that names a question twice,
// which only a damaged file holds: those two are not counted, and without a bank none is.
void ItemStatisticsTest::onlyScorableResults()
{
    QFETCH(int, questionCount);
    QFETCH(int, counted);

    const ResultsSnapshot results =
        snapshot(questionCount, {wrongAt({1}), wrongAt({0}), wrongAt({4}), wrongAt({2, 2})});
    const std::vector<QuestionStatistics> statistics = itemStatistics(results);
    if (counted < 0) {
        QVERIFY(statistics.empty());
        return;
    }
    QCOMPARE(statistics.size(), std::size_t(questionCount));
    for (const QuestionStatistics &question : statistics)
        QCOMPARE(question.exams, counted);
}

void ItemStatisticsTest::flags()
{
    const std::vector<QuestionStatistics> statistics = itemStatistics(fourExams());
    QStringList texts;
    for (const QuestionStatistics &question : statistics)
        texts << flagsText(question);
    QCOMPARE(texts, (QStringList{KeyFlagText, "too hard", "too easy", "", ""}));
}

// A negative discrimination says what to check, before any other flag; a weak positive one stays
// "low discrimination".
void ItemStatisticsTest::wrongKeyFlaggedFirst()
{
    const std::vector<QuestionStatistics> statistics = itemStatistics(plantedWrongKey());
    QCOMPARE(statistics.front().position, 3);
    QVERIFY2(*statistics.front().discrimination < -0.5,
             qPrintable(QString::number(*statistics.front().discrimination)));
    QCOMPARE(flagsText(statistics.front()), QString::fromLatin1(KeyFlagText));
    for (std::size_t index = 1; index < statistics.size(); ++index) {
        QVERIFY(!statistics[index].pointsAtKey());
        QVERIFY(!flagsText(statistics[index]).contains(QLatin1String("check the correct answer")));
    }

    QuestionStatistics weak;
    weak.facility = 0.5;
    weak.discrimination = 0.1;
    QCOMPARE(flagsText(weak), QStringLiteral("low discrimination"));
    QuestionStatistics miskeyedAndHard = weak;
    miskeyedAndHard.facility = 0.1;
    miskeyedAndHard.discrimination = -0.3;
    QCOMPARE(flagsText(miskeyedAndHard), QString::fromLatin1(KeyFlagText) + QStringLiteral(", too hard"));
}

QTEST_GUILESS_MAIN(ItemStatisticsTest)
#include "ItemStatisticsTest.moc"
