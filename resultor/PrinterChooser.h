#pragma once

#include <QStringList>

class QPrinter;
class QWidget;

// How the results window asks the user for the printer of the report. The menu holds a reference
// to this interface, so that tests can answer it.
class PrinterChooser {
public:
    virtual ~PrinterChooser() = default;

    // The printers the system offers.
    virtual QStringList printerNames() const = 0;
    // Lets the user set `printer` up; false when the user cancels.
    virtual bool choosePrinter(QPrinter &printer) = 0;
};

// The system's print dialog over the window, for its printers only: a file is written with
// "Save report as PDF…", which refuses the names that the suite keeps for its data.
class PrintDialogs : public PrinterChooser {
public:
    explicit PrintDialogs(QWidget *parent);

    QStringList printerNames() const override;
    bool choosePrinter(QPrinter &printer) override;

private:
    QWidget *const m_parent;
};
