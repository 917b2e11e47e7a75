/*
 * Drives a list view over a model that computes its text on demand and counts each request, so
 * that painting more than the visible rows shows up as a number. Before each test, init makes a
 * new model and a zero count; shownView then sets the row count, shows the view and paints it
 * once. The tests compare positions from visualRect with rows from indexAt, send keys and clicks,
 * and finally use the same kind of view as a combo box's drop-down.
 */
#include "UniformListView.h"
#include "ComputedListModel.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QTest>

#include <memory>

// A list of the largest size the files allow shows, scrolls and answers clicks and keys while
// asking for only the rows in sight.
class UniformListViewTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void showingAsksOnlyForRowsInSight();
    void rowsLieWhereTheirNumberSays_data();
    void rowsLieWhereTheirNumberSays();
    void keysMoveAndKeepTheCurrentRowInSight_data();
    void keysMoveAndKeepTheCurrentRowInSight();
    void clickSelectsTheRowUnderThePointer();
    void emptyListAnswersNothing();
    void comboBoxDropDownOpensOnTheChosenEntry();

private:
    static constexpr int Rows = 32767;

    // Null when the window is not exposed in time, so callers verify the result before using it.
    std::unique_ptr<UniformListView> shownView(int rows);

    // Calls of the model's text function since the last reset.
    int m_asked = 0;
    std::unique_ptr<QWidget> m_owner;
    // Owned by m_owner as its parent, and therefore gone as soon as init replaces that widget.
    ComputedListModel *m_model = nullptr;
};

void UniformListViewTest::init()
{
    m_asked = 0;
    m_owner = std::make_unique<QWidget>();
    m_model = new ComputedListModel(
        [this](int row) {
            ++m_asked;
            return QStringLiteral("Q%1").arg(row + 1);
        },
        m_owner.get());
}

std::unique_ptr<UniformListView> UniformListViewTest::shownView(int rows)
{
    m_model->setRowCount(rows);
    auto view = std::make_unique<UniformListView>(nullptr);
    view->setModel(m_model);
    view->resize(120, 200);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()))
        return nullptr;
    // Paints at once, so the requests for the visible rows are already counted when the caller
    // reads m_asked.
    view->grab();
    return view;
}

void UniformListViewTest::showingAsksOnlyForRowsInSight()
{
    const std::unique_ptr<UniformListView> view = shownView(Rows);
    QVERIFY(view);
    // The view is 200 pixels high, so the limit leaves room for several requests per visible row,
    // while a pass over all 32767 rows would break it.
    QVERIFY2(m_asked > 0 && m_asked < 200, qPrintable(QString::number(m_asked)));

    m_asked = 0;
    view->scrollToBottom();
    view->grab();
    QVERIFY2(m_asked > 0 && m_asked < 200, qPrintable(QString::number(m_asked)));
    // Two pixels above the lower edge must still be the last row: scrolling to the end leaves no
    // gap beneath it.
    QCOMPARE(view->indexAt(QPoint(5, view->viewport()->height() - 2)).row(), Rows - 1);
}

void UniformListViewTest::rowsLieWhereTheirNumberSays_data()
{
    QTest::addColumn<int>("row");
    QTest::newRow("first") << 0;
    QTest::newRow("middle") << Rows / 2;
    QTest::newRow("last") << Rows - 1;
}

void UniformListViewTest::rowsLieWhereTheirNumberSays()
{
    QFETCH(int, row);
    const std::unique_ptr<UniformListView> view = shownView(Rows);
    QVERIFY(view);
    const QModelIndex index = m_model->index(row, 0);
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    const QRect rect = view->visualRect(index);
    QVERIFY(view->viewport()->rect().contains(rect.center()));
    QCOMPARE(view->indexAt(rect.center()), index);
    QCOMPARE(view->indexAt(rect.topLeft()), index);
    // A QRect's bottom is its last pixel, so one further down is the next row's first. Below the
    // last row there is no index, and an invalid index has row -1.
    QCOMPARE(view->indexAt(rect.bottomLeft() + QPoint(0, 1)).row(), row + 1 < Rows ? row + 1 : -1);
    const QRect first = view->visualRect(m_model->index(0, 0));
    // Holds even with row 0 far above the viewport, where its top is negative. With rows 20 pixels
    // high, row 16383 starts 327660 pixels below row 0.
    QCOMPARE(rect.top() - first.top(), row * first.height());
}

void UniformListViewTest::keysMoveAndKeepTheCurrentRowInSight_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected"); // -1: one page further

    QTest::newRow("down") << 5 << int(Qt::Key_Down) << 6;
    QTest::newRow("up") << 5 << int(Qt::Key_Up) << 4;
    QTest::newRow("up at the first") << 0 << int(Qt::Key_Up) << 0;
    QTest::newRow("down at the last") << Rows - 1 << int(Qt::Key_Down) << Rows - 1;
    QTest::newRow("end") << 0 << int(Qt::Key_End) << Rows - 1;
    QTest::newRow("home") << Rows - 1 << int(Qt::Key_Home) << 0;
    QTest::newRow("page down") << 0 << int(Qt::Key_PageDown) << -1;
}

void UniformListViewTest::keysMoveAndKeepTheCurrentRowInSight()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(int, expected);
    const std::unique_ptr<UniformListView> view = shownView(Rows);
    QVERIFY(view);
    view->setCurrentIndex(m_model->index(start, 0));
    const int rowHeight = view->visualRect(m_model->index(0, 0)).height();
    // The row height depends on the font, so a page can't stand in the table. Whole rows count:
    // 196 pixels with rows of 17 make a page of 11.
    if (expected < 0)
        expected = start + view->viewport()->height() / rowHeight;

    QTest::keyClick(view.get(), Qt::Key(key));
    QCOMPARE(view->currentIndex().row(), expected);
    QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    QVERIFY(view->selectionModel()->isSelected(view->currentIndex()));
}

void UniformListViewTest::clickSelectsTheRowUnderThePointer()
{
    const std::unique_ptr<UniformListView> view = shownView(Rows);
    QVERIFY(view);
    // Scrolls far from the start, so the click only finds row 1003 if the scroll offset is added
    // to the pointer's position.
    view->scrollTo(m_model->index(1000, 0), QAbstractItemView::PositionAtTop);
    const QRect rect = view->visualRect(m_model->index(1003, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(view->currentIndex().row(), 1003);
    QCOMPARE(view->selectionModel()->selectedIndexes(), QModelIndexList{m_model->index(1003, 0)});
}

void UniformListViewTest::emptyListAnswersNothing()
{
    const std::unique_ptr<UniformListView> view = shownView(0);
    QVERIFY(view);
    QVERIFY(!view->indexAt(QPoint(5, 5)).isValid());
    QTest::keyClick(view.get(), Qt::Key_Down);
    QVERIFY(!view->currentIndex().isValid());
    QCOMPARE(view->verticalScrollBar()->maximum(), 0);
    // Neither painting nor the key may ask for a text when there are no rows.
    QCOMPARE(m_asked, 0);
}

void UniformListViewTest::comboBoxDropDownOpensOnTheChosenEntry()
{
    m_model->setRowCount(Rows);
    QComboBox box;
    showEntries(box, *m_model);
    box.resize(100, 24);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setCurrentIndex(20000);
    box.showPopup();
    QAbstractItemView *const list = box.view();
    // The popup may become visible only after further events, so this waits for it.
    QTRY_VERIFY(list->isVisible());
    list->grab();
    QVERIFY(qobject_cast<UniformListView *>(list));
    QVERIFY(list->viewport()->rect().contains(list->visualRect(m_model->index(20000, 0))));
    // Down moves the list's current row from 20000 to 20001, and Return makes that the box's
    // choice.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(box.currentIndex(), 20001);
}

QTEST_MAIN(UniformListViewTest)
#include "UniformListViewTest.moc"
