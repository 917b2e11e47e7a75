#pragma once

#include <QAbstractListModel>

#include <vector>

// The lines of the wrong-answers list, one per question of the bank: "Q<number> - <count>".
// Only the counts are held; each line's text is made when a view asks for it.
class WrongTallyModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit WrongTallyModel(QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // One line per cell, in position order; an empty tally leaves no line.
    void setTally(std::vector<int> tally);

private:
    std::vector<int> m_tally;
};
