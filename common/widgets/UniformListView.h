#pragma once

#include <QListView>

// A list whose rows all have the height of the first. Where a row lies follows from its number,
// so showing, scrolling and painting touch only the rows in sight: nothing walks a list of tens
// of thousands of rows to place them, as QListView does when it is shown. It stays a QListView
// for the code and screen readers that look for one.
class UniformListView : public QListView {
    Q_OBJECT

public:
    explicit UniformListView(QWidget *parent);

    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
    int modelRowCount() const;
    // The row at viewport height `y`, which may lie outside the list.
    int rowAt(int y) const;
    QRect rowRect(int row) const;
    int visibleRows() const;

    int m_rowHeight = 1;
};
