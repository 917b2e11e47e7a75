#pragma once

#include <QString>
#include <QStringList>

// The first `shown` items joined by `separator`, then, when some are left out, `more` with their
// number for its %1: a list that may run to thousands, for a message.
QString cappedList(const QStringList &items, qsizetype shown, const QString &separator, const QString &more);
