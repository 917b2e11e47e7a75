#include "FileChooser.h"

#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Files the user reads or writes start in the user's documents, where the desktop keeps them.
QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// The chosen file, with the filter the user left selected.
QString chosenFile(QFileDialog &dialog, QString &chosenFilter)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    chosenFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString filterSuffix(const QString &filter)
{
    static const QRegularExpression FirstPattern(QStringLiteral("\\(\\*\\.([^ )*]+)"));
    return FirstPattern.match(filter).captured(1);
}

FileDialogs::FileDialogs(QWidget *parent)
    : m_parent(parent)
{
}

QString FileDialogs::fileToRead(const QString &caption, const QString &filters, QString &chosenFilter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, documentsFolder(), filters, &chosenFilter);
}

QString FileDialogs::fileToWrite(const QString &caption, const QString &filters, QString &chosenFilter)
{
    QFileDialog dialog(m_parent, caption, documentsFolder(), filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets the one of the file type chosen.
    dialog.setDefaultSuffix(filterSuffix(dialog.selectedNameFilter()));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString &filter) { dialog.setDefaultSuffix(filterSuffix(filter)); });
    return chosenFile(dialog, chosenFilter);
}
