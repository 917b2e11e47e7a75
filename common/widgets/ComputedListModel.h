#pragma once

#include <QAbstractListModel>

#include <functional>

class QComboBox;

// A read-only list whose entries are not stored: a view asks for an entry's text and gets it
// computed from its row, so that a list of thousands of entries is filled with one signal and
// costs no memory per entry.
class ComputedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using EntryText = std::function<QString(int row)>;

    ComputedListModel(EntryText text, QObject *parent);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Replaces all entries by the rows 0 to `rows` - 1.
    void setRowCount(int rows);
    // Adds `count` entries after the last one.
    void appendRows(int count);
    void removeLastRow();

private:
    const EntryText m_text;
    int m_rowCount = 0;
};

// Makes `entries` the entries of `box`. Its drop-down places every entry like the first, as all
// of them share one font, instead of measuring thousands of entries when it opens; the box is
// placed by hand, so it measures no entry for its own size hint either.
void showEntries(QComboBox &box, ComputedListModel &entries);
