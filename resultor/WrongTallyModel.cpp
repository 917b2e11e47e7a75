/*
 * Serves a tally to Qt views as lines of text composed on request, such as "Q3 - 12" for a count
 * of 12 at position 2.
 */
#include "WrongTallyModel.h"

#include <utility>

WrongTallyModel::WrongTallyModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int WrongTallyModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has rows only under the invalid root index.
    return parent.isValid() ? 0 : static_cast<int>(m_tally.size());
}

QVariant WrongTallyModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int position = index.row();
    const QString line = QLatin1Char('Q') + QString::number(position + 1) + QLatin1String(" - ")
                         + QString::number(m_tally[static_cast<std::size_t>(position)]);
    return line;
}

void WrongTallyModel::setTally(std::vector<int> tally)
{
    // The tally is replaced between the two reset calls, so that attached views discard their old
    // rows and ask again.
    beginResetModel();
    m_tally = std::move(tally);
    endResetModel();
}
