/*
 * Serves a list from a row count and a function that makes each text on demand. As no text is held
 * here, a change in what the function returns shows only when a view asks again, as after the
 * reset in setRowCount.
 */
#include "ComputedListModel.h"

#include "UniformListView.h"

#include <QComboBox>

#include <utility>

ComputedListModel::ComputedListModel(EntryText text, QObject *parent)
    : QAbstractListModel(parent)
    , m_text(std::move(text))
{
}

int ComputedListModel::rowCount(const QModelIndex &parent) const
{
    // Entries have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rowCount;
}

QVariant ComputedListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return m_text(index.row());
}

void ComputedListModel::setRowCount(int rows)
{
    beginResetModel();
    // A negative count is taken as an empty list.
    m_rowCount = rows > 0 ? rows : 0;
    endResetModel();
}

void ComputedListModel::appendRows(int count)
{
    if (count <= 0)
        return;
    // The last row is inclusive: 2 entries added to 5 are rows 5 to 6.
    beginInsertRows(QModelIndex(), m_rowCount, m_rowCount + count - 1);
    m_rowCount += count;
    endInsertRows();
}

void ComputedListModel::removeLastRow()
{
    if (m_rowCount == 0)
        return;
    beginRemoveRows(QModelIndex(), m_rowCount - 1, m_rowCount - 1);
    --m_rowCount;
    endRemoveRows();
}

void showEntries(QComboBox &box, ComputedListModel &entries)
{
    box.setView(new UniformListView(&box));
    box.setModel(&entries);
    box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}
