/*
 * Names the system's printers and lets the user set one up, through Qt's own printer list and
 * print dialog.
 */
#include "PrinterChooser.h"

#include <QPrintDialog>
#include <QPrinterInfo>
#include <QWidget>

PrintDialogs::PrintDialogs(QWidget *parent)
    : m_parent(parent)
{
}

QStringList PrintDialogs::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

bool PrintDialogs::choosePrinter(QPrinter &printer)
{
    // The dialog works on the caller's printer itself, so what the user accepts needs no copying
    // back.
    QPrintDialog dialog(&printer, m_parent);
    dialog.setWindowTitle(QStringLiteral("Print report"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // Every page is painted; a part of them is not offered.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}
