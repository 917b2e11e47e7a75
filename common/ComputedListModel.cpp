/*
 * Keeps a list as nothing but a row count and computes each entry's text when a view asks for it,
 * so long lists need no stored strings; changes to the count are announced to attached views.
 */
#include "ComputedListModel.h"

#include "UniformListView.h"

#include <QComboBox>

#include <utility>

ComputedListModel::ComputedListModel(EntryText text, QObject *parent)
    : QAbstractListModel(parent)
    , Text(std::move(text))
{
}

int ComputedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount;
}

QVariant ComputedListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return Text(index.row());
}

void ComputedListModel::SetRowCount(int rows)
{
    beginResetModel();
    RowCount = rows > 0 ? rows : 0;
    endResetModel();
}

void ComputedListModel::AppendRows(int count)
{
    if (count <= 0)
        return;
    // Qt takes the first and last new row, inclusive: 2 rows added to 3 are announced as 3 to 4.
    beginInsertRows(QModelIndex(), RowCount, RowCount + count - 1);
    RowCount += count;
    endInsertRows();
}

void ComputedListModel::RemoveLastRow()
{
    if (RowCount == 0)
        return;
    beginRemoveRows(QModelIndex(), RowCount - 1, RowCount - 1);
    --RowCount;
    endRemoveRows();
}

void ShowEntries(QComboBox &box, ComputedListModel &entries)
{
    box.setView(new UniformListView(&box));
    box.setModel(&entries);
    // The default policy would measure every entry to size the box, computing all their texts.
    box.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}
