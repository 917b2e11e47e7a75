/*
 * Checks dates against a period with optional ends and filters a snapshot by it. isoDate() reads
 * the dates typed by the user, while keepPeriod() reads stored finish dates in the locale's short
 * form.
 */
#include "ResultsPeriod.h"

#include "DateText.h"
#include "ResultsSnapshot.h"

#include <QRegularExpression>

#include <algorithm>

bool ResultsPeriod::contains(QDate date) const
{
    return (!from || date >= *from) && (!to || date <= *to);
}

std::optional<QString> ResultsPeriod::problem() const
{
    if (from && to && *from > *to)
        return QStringLiteral("the period starts on %1, after its end on %2")
            .arg(from->toString(Qt::ISODate), to->toString(Qt::ISODate));
    return std::nullopt;
}

std::optional<QDate> isoDate(const QString &text)
{
    // The pattern settles the shape and QDate the calendar: 2023-02-30 has the right form but is
    // no valid date.
    static const QRegularExpression Form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (!Form.match(text).hasMatch())
        return std::nullopt;
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void keepPeriod(ResultsSnapshot &results, const ResultsPeriod &period, const QLocale &locale)
{
    results.period = period;
    results.undatedLeftOut = 0;
    // Returning here keeps undated results in a whole period.
    if (period.isWhole())
        return;
    // erase_if tests each record exactly once, so counting inside the test is exact.
    std::erase_if(results.records, [&](const ExamData::TestRecord &record) {
        const std::optional<QDate> date = readShortDate(QString::fromStdString(record.finishDate), locale);
        if (!date)
            ++results.undatedLeftOut;
        return !date || !period.contains(*date);
    });
}
