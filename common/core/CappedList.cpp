/*
 * Joins a list up to a limit; five items with shown 3 give three items and 2 for the %1.
 */
#include "CappedList.h"

QString cappedList(const QStringList &items, qsizetype shown, const QString &separator, const QString &more)
{
    const QString list = QStringList(items.mid(0, shown)).join(separator);
    return items.size() > shown ? list + more.arg(items.size() - shown) : list;
}
