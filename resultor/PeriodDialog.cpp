/*
 * Builds a dialog of two optional dates and keeps its controls in step with them. A tick box or
 * date that changes calls showPeriod(), which reads the choice back through period() and from it
 * sets which date boxes are enabled, whether OK is, and what the note says. The controls hold the
 * only copy of the choice, so period() still works once the dialog has closed.
 */
#include "PeriodDialog.h"

#include "Controls.h"
#include "DateText.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

QDateEdit *newDateBox(QWidget *parent, const QString &name, const QString &accessibleName, QDate today)
{
    auto *const box = newControl<QDateEdit>(parent, name);
    box->setAccessibleName(accessibleName);
    box->setDisplayFormat(shortDatePattern(QLocale()));
    box->setCalendarPopup(true);
    box->setDate(today);
    box->setEnabled(false);
    return box;
}

} // namespace

PeriodDialog::PeriodDialog(QWidget *parent, const QString &caption, QDate today)
    : QDialog(parent)
    , m_fromSet(newControl<QCheckBox>(this, QStringLiteral("FromSet"), QStringLiteral("&From")))
    , m_fromDate(newDateBox(this, QStringLiteral("FromDate"), QStringLiteral("From"), today))
    , m_toSet(newControl<QCheckBox>(this, QStringLiteral("ToSet"), QStringLiteral("&To")))
    , m_toDate(newDateBox(this, QStringLiteral("ToDate"), QStringLiteral("To"), today))
    , m_note(newControl<QLabel>(this, QStringLiteral("PeriodNote")))
    , m_buttons(newControl<QDialogButtonBox>(this, QStringLiteral("PeriodButtons")))
{
    setObjectName(QStringLiteral("PeriodDialog"));
    setWindowTitle(caption);
    // OK must exist before showPeriod() looks it up, since button() returns null for a button that
    // was not added.
    m_buttons->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_note->setWordWrap(true);

    auto *const layout = new QGridLayout(this);
    auto *const heading = new QLabel(QStringLiteral("The results finished:"), this);
    layout->addWidget(heading, 0, 0, 1, 2);
    layout->addWidget(m_fromSet, 1, 0);
    layout->addWidget(m_fromDate, 1, 1);
    layout->addWidget(m_toSet, 2, 0);
    layout->addWidget(m_toDate, 2, 1);
    layout->addWidget(m_note, 3, 0, 1, 2);
    layout->addWidget(m_buttons, 4, 0, 1, 2);

    for (QCheckBox *const set : {m_fromSet, m_toSet})
        connect(set, &QCheckBox::toggled, this, &PeriodDialog::showPeriod);
    for (QDateEdit *const date : {m_fromDate, m_toDate})
        connect(date, &QDateEdit::dateChanged, this, &PeriodDialog::showPeriod);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // No signal has fired yet, so this call sets the first state: both ends open, OK enabled and
    // the note for every result.
    showPeriod();
}

ResultsPeriod PeriodDialog::period() const
{
    ResultsPeriod period;
    // A clear tick box leaves its end open, whatever date the disabled date box still shows.
    if (m_fromSet->isChecked())
        period.from = m_fromDate->date();
    if (m_toSet->isChecked())
        period.to = m_toDate->date();
    return period;
}

void PeriodDialog::showPeriod()
{
    m_fromDate->setEnabled(m_fromSet->isChecked());
    m_toDate->setEnabled(m_toSet->isChecked());
    // With both boxes ticked, From 2027-02-01 and To 2027-01-31 make problem() report, and OK
    // stays disabled until a date is put right or a box is cleared.
    const ResultsPeriod chosen = period();
    const bool sound = !chosen.problem();
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(sound);
    if (!sound)
        m_note->setText(QStringLiteral("The period starts after its end."));
    else if (chosen.isWhole())
        m_note->setText(
            QStringLiteral("Every result, also those whose finish date does not read as a date."));
    else
        m_note->setText(
            QStringLiteral("Both dates are included; results whose finish date does not read as a "
                           "date are left out."));
}
