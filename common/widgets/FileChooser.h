#pragma once

#include <QString>

class QWidget;

// How a window asks the user for a file to read or write. Windows hold a reference to this
// interface, so that tests can name the file.
class FileChooser {
public:
    virtual ~FileChooser() = default;

    // The chosen file, or an empty text when the user cancels. `filters` as QFileDialog takes
    // them, separated by ";;"; `chosenFilter` receives the one the user chose.
    virtual QString fileToRead(const QString &caption, const QString &filters, QString &chosenFilter) = 0;
    virtual QString fileToWrite(const QString &caption, const QString &filters, QString &chosenFilter) = 0;
};

// The suffix of a filter's first pattern: "csv" of "CSV files (*.csv)", empty without one.
QString filterSuffix(const QString &filter);

// Qt's file dialogs over the window. Both start in the user's documents folder; a file to write
// that is named without a suffix gets the one of the chosen file type.
class FileDialogs : public FileChooser {
public:
    explicit FileDialogs(QWidget *parent);

    QString fileToRead(const QString &caption, const QString &filters, QString &chosenFilter) override;
    QString fileToWrite(const QString &caption, const QString &filters, QString &chosenFilter) override;

private:
    QWidget *const m_parent;
};
