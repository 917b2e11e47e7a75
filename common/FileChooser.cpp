/*
 * Asks for a file name through Qt's standard dialogs; cancelling gives an empty string, and
 * chosenFilter both preselects a filter and receives the one picked.
 */
#include "FileChooser.h"

#include <QFileDialog>

FileDialogs::FileDialogs(QWidget *parent)
    : parent_(parent)
{
}

QString FileDialogs::FileToRead(const QString &caption, const QString &filters, QString &chosenFilter)
{
    return QFileDialog::getOpenFileName(parent_, caption, QString(), filters, &chosenFilter);
}

QString FileDialogs::FileToWrite(const QString &caption, const QString &filters, QString &chosenFilter)
{
    return QFileDialog::getSaveFileName(parent_, caption, QString(), filters, &chosenFilter);
}
