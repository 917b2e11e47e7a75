#include "FileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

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

QString proposedFileName(const QString &proposedName, QDate today, const QString &filter)
{
    const QString suffix = filterSuffix(filter);
    const QString name = proposedName + QLatin1Char('-') + today.toString(Qt::ISODate);
    return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}

// The documents folder that the desktop names may not exist: a dialog started in a missing
// folder would propose that folder's name as the file's.
QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

FileDialogs::FileDialogs(QWidget *parent)
    : m_parent(parent)
{
}

QString FileDialogs::fileToRead(const QString &caption, const QString &filters, QString &chosenFilter)
{
    return QFileDialog::getOpenFileName(m_parent, caption, startFolder(), filters, &chosenFilter);
}

QString FileDialogs::fileToWrite(const QString &caption, const QString &filters, const QString &proposedName,
                                 QString &chosenFilter)
{
    QFileDialog dialog(m_parent, caption, startFolder(), filters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QDate today = QDate::currentDate();
    // A name typed without a suffix gets the one of the file type chosen; the proposed name
    // follows the file type while it is not changed.
    dialog.setDefaultSuffix(filterSuffix(dialog.selectedNameFilter()));
    QString proposed = proposedFileName(proposedName, today, dialog.selectedNameFilter());
    dialog.selectFile(proposed);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &filter) {
        dialog.setDefaultSuffix(filterSuffix(filter));
        const QStringList typed = dialog.selectedFiles();
        if (typed.size() == 1 && QFileInfo(typed.constFirst()).fileName() == proposed) {
            proposed = proposedFileName(proposedName, today, filter);
            dialog.selectFile(proposed);
        }
    });
    return chosenFile(dialog, chosenFilter);
}
