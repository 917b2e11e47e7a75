#pragma once

#include "FileChooser.h"

#include <QStringList>

// Answers every file dialog with chosen (empty: the user cancels) and the filter filterToChoose,
// and records the captions asked and the names proposed.
class FakeFiles : public FileChooser {
public:
    QString fileToRead(const QString &caption, const QString &filters, QString &chosenFilter) override
    {
        return answer(caption, filters, chosenFilter);
    }
    QString fileToWrite(const QString &caption, const QString &filters, const QString &proposedName,
                        QString &chosenFilter) override
    {
        proposedNames << proposedName;
        return answer(caption, filters, chosenFilter);
    }

    QString chosen;
    QString filterToChoose;
    QStringList asked;
    QStringList offeredFilters;
    QStringList proposedNames;

private:
    QString answer(const QString &caption, const QString &filters, QString &chosenFilter)
    {
        asked << caption;
        offeredFilters << filters;
        chosenFilter = filterToChoose;
        return chosen;
    }
};
