#pragma once

#include <QDate>
#include <QString>

class QWidget;

// How a window asks the user for a file to read or write. Windows hold a reference to this
// interface, so that tests can name the file.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // The chosen file, or an empty text when the user cancels. `filters` as QFileDialog takes
    // them, separated by ";;"; `chosenFilter` receives the one the user chose. A file to write is
    // proposed under a name that says what it holds: `proposedName` ("results"), today's date and
    // the suffix of the file type chosen, as results-2027-01-01.csv.
    virtual QString fileToRead(const QString &caption, const QString &filters, QString &chosenFilter) = 0;
    virtual QString fileToWrite(const QString &caption, const QString &filters, const QString &proposedName,
                                QString &chosenFilter) = 0;
};

// The suffix of a filter's first pattern: "csv" of "CSV files (*.csv)", empty without one.
QString filterSuffix(const QString &filter);

// The name proposed for a file to write: "results-2027-01-01.csv" for "results" on that day and
// "CSV files (*.csv)".
QString proposedFileName(const QString &proposedName, QDate today, const QString &filter);

// Where the dialogs start: the user's documents folder where there is one, else the home folder.
QString startFolder();

// Qt's file dialogs over the window. Both start in startFolder(); a file to write that is named
// without a suffix gets the one of the chosen file type.
class FileDialogs : public FileChooser {
public:
    explicit FileDialogs(QWidget *parent);

    QString fileToRead(const QString &caption, const QString &filters, QString &chosenFilter) override;
    QString fileToWrite(const QString &caption, const QString &filters, const QString &proposedName,
                        QString &chosenFilter) override;

private:
    QWidget *const m_parent;
};
