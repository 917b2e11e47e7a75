#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <optional>

struct ResultsSnapshot;

// The finish dates a report or an export covers, both ends included; an end left open reaches
// the first or the last result. Open at both ends, it covers every result, also those whose
// finish date does not read as a date.
struct ResultsPeriod {
    std::optional<QDate> from;
    std::optional<QDate> to;

    bool isWhole() const { return !from && !to; }
    bool contains(QDate date) const;
    // Why the period covers no day at all (its start after its end), or nothing.
    std::optional<QString> problem() const;

    bool operator==(const ResultsPeriod &) const = default;
};

// A date as the command line takes it: yyyy-MM-dd, and nothing else.
std::optional<QDate> isoDate(const QString &text);

// Keeps the results finished within `period`, in file order, and notes the period in `results`.
// A result whose finish date does not read as `locale`'s short date cannot be placed in a period:
// with any end given it is left out and counted in results.undatedLeftOut; with none it stays.
void keepPeriod(ResultsSnapshot &results, const ResultsPeriod &period, const QLocale &locale);
