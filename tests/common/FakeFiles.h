#pragma once

#include "FileChooser.h"

#include <QStringList>

// Answers every file dialog with Chosen (empty: the user cancels) and the filter FilterToChoose,
// and records the captions asked.
class FakeFiles : public FileChooser {
public:
    QString FileToRead(const QString &caption, const QString &filters, QString &chosenFilter) override
    {
        return Answer(caption, filters, chosenFilter);
    }
    QString FileToWrite(const QString &caption, const QString &filters, QString &chosenFilter) override
    {
        return Answer(caption, filters, chosenFilter);
    }

    QString Chosen;
    QString FilterToChoose;
    QStringList Asked;
    QStringList OfferedFilters;

private:
    QString Answer(const QString &caption, const QString &filters, QString &chosenFilter)
    {
        Asked << caption;
        OfferedFilters << filters;
        chosenFilter = FilterToChoose;
        return Chosen;
    }
};
