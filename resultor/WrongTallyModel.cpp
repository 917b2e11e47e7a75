#include "WrongTallyModel.h"

#include <utility>

WrongTallyModel::WrongTallyModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int WrongTallyModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(Tally.size());
}

QVariant WrongTallyModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int position = index.row();
    const QString line = QLatin1Char('Q') + QString::number(position + 1) + QLatin1String(" - ")
        + QString::number(Tally[static_cast<std::size_t>(position)]);
    return line;
}

void WrongTallyModel::SetTally(std::vector<int> tally)
{
    beginResetModel();
    Tally = std::move(tally);
    endResetModel();
}
