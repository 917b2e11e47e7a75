#pragma once

#include "ResultsPeriod.h"

#include <QString>

#include <optional>

class QWidget;

// How the results window asks the user for the period of a report or an export. The menu holds
// a reference to this interface, so that tests can name the period.
class PeriodChooser {
public:
    virtual ~PeriodChooser() = default;

    // The period chosen, or none when the user cancels; `caption` names the command.
    virtual std::optional<ResultsPeriod> periodFor(const QString &caption) = 0;
};

// The period dialog over the window, starting at today's date.
class PeriodDialogs : public PeriodChooser {
public:
    explicit PeriodDialogs(QWidget *parent);

    std::optional<ResultsPeriod> periodFor(const QString &caption) override;

private:
    QWidget *const m_parent;
};
