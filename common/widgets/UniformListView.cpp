/*
 * Replaces the item placement of QListView by arithmetic on one shared row height and the vertical
 * scroll bar's value, which is the pixel offset of the content. A layout measures the first row,
 * then the scroll range is derived from that height and the row count. Painting, hit testing,
 * selection and cursor movement then convert between viewport positions and row numbers with the
 * same pair of helpers. The height must therefore be up to date before the scroll range or a
 * position is computed.
 */
#include "UniformListView.h"

#include <QAbstractItemDelegate>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

UniformListView::UniformListView(QWidget *parent)
    : QListView(parent)
{
    setUniformItemSizes(true);
    // The row arithmetic takes the scroll bar's value as pixels, so scrolling per item would put
    // rows in the wrong place.
    setVerticalScrollMode(ScrollPerPixel);
}

QRect UniformListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex() || index.column() != modelColumn())
        return {};
    return rowRect(index.row());
}

QModelIndex UniformListView::indexAt(const QPoint &point) const
{
    const int row = rowAt(point.y());
    // The row number is checked as well as the viewport, because a short list leaves empty space
    // below its last row.
    if (!model() || row < 0 || row >= modelRowCount() || !viewport()->rect().contains(point))
        return {};
    return model()->index(row, modelColumn(), rootIndex());
}

void UniformListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // A pending layout would leave the row height and the scroll range stale, and the bar would
    // clamp the new value to the old range.
    executeDelayedItemsLayout();
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const int height = viewport()->height();
    int move = 0;
    switch (hint) {
    case EnsureVisible:
        if (rect.top() < 0)
            move = rect.top();
        else if (rect.bottom() >= height)
            move = std::min(rect.top(), rect.bottom() - height + 1);
        break;
    case PositionAtTop:
        move = rect.top();
        break;
    case PositionAtBottom:
        move = rect.bottom() - height + 1;
        break;
    case PositionAtCenter:
        move = rect.center().y() - height / 2;
        break;
    }
    verticalScrollBar()->setValue(verticalScrollBar()->value() + move);
}

// Only the height of one row is measured; the rows are not placed one by one.
void UniformListView::doItemsLayout()
{
    // An empty list has no row to measure and falls back to the height of the font.
    m_rowHeight = fontMetrics().height();
    if (modelRowCount() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = model()->index(0, modelColumn(), rootIndex());
        m_rowHeight = itemDelegateForIndex(first)->sizeHint(option, first).height() + 2 * spacing();
    }
    // The height is a divisor when positions become rows, so it must not be 0, even if a delegate
    // reports no height.
    m_rowHeight = std::max(m_rowHeight, 1);
    // Called on the grandparent class to bypass the item placement of QListView. It updates the
    // geometries, which need the height set above.
    QAbstractItemView::doItemsLayout();
}

void UniformListView::paintEvent(QPaintEvent *event)
{
    if (!model())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const bool focused = hasFocus() || viewport()->hasFocus();
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    const QModelIndex current = currentIndex();
    const QItemSelectionModel *const selection = selectionModel();

    QPainter painter(viewport());
    // Just the rows touching the exposed area are painted. Without rows the last one is -1 and the
    // loop does not run.
    const int first = std::max(rowAt(event->rect().top()), 0);
    const int last = std::min(rowAt(event->rect().bottom()), modelRowCount() - 1);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        QStyleOptionViewItem rowOption = option;
        rowOption.rect = rowRect(row);
        // The option describes the view as a whole; these three states differ by row and are set
        // anew from the model, the selection and the current index.
        rowOption.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Enabled);
        const bool enabled = isEnabled() && (model()->flags(index) & Qt::ItemIsEnabled);
        if (enabled)
            rowOption.state |= QStyle::State_Enabled;
        if (selection && selection->isSelected(index))
            rowOption.state |= QStyle::State_Selected;
        if (focused && index == current)
            rowOption.state |= QStyle::State_HasFocus;
        rowOption.palette.setCurrentColorGroup(enabled ? group : QPalette::Disabled);
        itemDelegateForIndex(index)->paint(&painter, rowOption, index);
    }
}

void UniformListView::scrollContentsBy(int dx, int dy)
{
    // The bar already holds its new value here. Moving the existing pixels leaves a strip exposed,
    // and the paint event for it draws the missing rows.
    viewport()->scroll(dx, dy);
}

void UniformListView::updateGeometries()
{
    QAbstractItemView::updateGeometries();
    const int height = viewport()->height();
    QScrollBar *const bar = verticalScrollBar();
    bar->setSingleStep(m_rowHeight);
    bar->setPageStep(std::max(height, 1));
    // 100 rows of 20 pixels in a viewport 300 high give a range up to 1700, where the last row
    // ends at the lower edge. A list that fits gets 0 and cannot scroll.
    bar->setRange(0, std::max(modelRowCount() * m_rowHeight - height, 0));
    horizontalScrollBar()->setRange(0, 0);
}

int UniformListView::horizontalOffset() const
{
    return 0;
}

int UniformListView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = modelRowCount();
    if (rows == 0)
        return {};
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : 0;
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        // Without a current row, a step up or down lands on the first row instead of moving past
        // it.
        row = current.isValid() ? row - 1 : 0;
        break;
    case MoveDown:
    case MoveNext:
        row = current.isValid() ? row + 1 : 0;
        break;
    case MovePageUp:
        row -= visibleRows();
        break;
    case MovePageDown:
        row += visibleRows();
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    case MoveLeft:
    case MoveRight:
        return current;
    }
    // Moves beyond either end stop at the first or last row; they do not wrap around.
    return model()->index(std::clamp(row, 0, rows - 1), modelColumn(), rootIndex());
}

void UniformListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    // A rubber band dragged upwards or to the left arrives with negative size, and its top and
    // bottom must be in order for the row range.
    const QRect area = rect.normalized();
    const int first = std::max(rowAt(area.top()), 0);
    const int last = std::min(rowAt(area.bottom()), modelRowCount() - 1);
    QItemSelection selection;
    if (first <= last) {
        selection.select(model()->index(first, modelColumn(), rootIndex()),
                         model()->index(last, modelColumn(), rootIndex()));
    }
    // An empty selection is passed on too, so that a command that clears still takes effect when
    // the area meets no row.
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        // A range counts if it spans the shown column. Its rows are contiguous, so uniting the
        // first and last rectangle covers those between.
        if (range.parent() == rootIndex() && range.left() <= modelColumn() && modelColumn() <= range.right())
            region += rowRect(range.top()).united(rowRect(range.bottom()));
    }
    return region;
}

int UniformListView::modelRowCount() const
{
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int UniformListView::rowAt(int y) const
{
    const int contentY = y + verticalOffset();
    // Division truncates towards zero, so a position just above the list would become row 0
    // without the check. With offset 55 and height 20, y 10 gives 65 / 20 = row 3.
    return contentY < 0 ? -1 : contentY / m_rowHeight;
}

QRect UniformListView::rowRect(int row) const
{
    // The inverse of the hit test: row 3 at offset 55 starts at 60 - 55 = 5.
    return QRect(0, row * m_rowHeight - verticalOffset(), viewport()->width(), m_rowHeight);
}

int UniformListView::visibleRows() const
{
    // At least 1, so that the page keys still move in a viewport lower than one row.
    return std::max(viewport()->height() / m_rowHeight, 1);
}
