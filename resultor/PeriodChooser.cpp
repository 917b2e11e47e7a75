#include "PeriodChooser.h"

#include "PeriodDialog.h"

#include <QDate>
#include <QWidget>

PeriodDialogs::PeriodDialogs(QWidget *parent)
    : m_parent(parent)
{
}

std::optional<ResultsPeriod> PeriodDialogs::periodFor(const QString &caption)
{
    PeriodDialog dialog(m_parent, caption, QDate::currentDate());
    // A dialog is a window of its own, which does not take its parent's font by itself.
    if (m_parent != nullptr)
        dialog.setFont(m_parent->font());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.period();
}
