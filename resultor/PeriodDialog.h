#pragma once

#include "ResultsPeriod.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;

// Asks for the finish dates that a report or an export covers: from and to, each of which may be
// left open; open at both ends, as it starts, it covers every result. OK is refused while the
// period starts after its end.
class PeriodDialog : public QDialog {
    Q_OBJECT

public:
    PeriodDialog(QWidget *parent, const QString &caption, QDate today);

    ResultsPeriod period() const;

private:
    void showPeriod();

    QCheckBox *const m_fromSet;
    QDateEdit *const m_fromDate;
    QCheckBox *const m_toSet;
    QDateEdit *const m_toDate;
    QLabel *const m_note;
    QDialogButtonBox *const m_buttons;
};
