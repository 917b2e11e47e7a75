#include "FileChooser.h"

#include <QFileDialog>

FileDialogs::FileDialogs(QWidget *parent)
    : m_parent(parent)
{
}

QString FileDialogs::fileToRead(const QString &caption, const QString &filters, QString &chosenFilter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, QString(), filters, &chosenFilter);
}

QString FileDialogs::fileToWrite(const QString &caption, const QString &filters, QString &chosenFilter)
{
    return QFileDialog::getSaveFileName(m_parent, caption, QString(), filters, &chosenFilter);
}
