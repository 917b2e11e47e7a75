/*
 * Builds the commands of the results window and runs the printing and exporting ones. The
 * constructor creates the actions on the window, connects them, and passes them on to the menu
 * bar. An export asks for the period and then for a file or printer; cancelling either ends it
 * without a message. The work then goes through tellOutcome(), which reports success or failure in
 * one message. The find commands go straight to the window.
 */
#include "ResultsMenu.h"

#include "Controls.h"
#include "Failures.h"
#include "FileChooser.h"
#include "Messages.h"
#include "PeriodChooser.h"
#include "PrinterChooser.h"
#include "ResultsExports.h"
#include "ResultsFile.h"
#include "ResultsWindow.h"
#include "UserFile.h"
#include "WindowMenus.h"

#include <QAction>
#include <QDate>
#include <QMenuBar>
#include <QPageSize>
#include <QPrinter>

#include <optional>

namespace {

// A line between groups of commands, in the context menu and in the menu bar's menu.
QAction *newSeparator(QWidget &window)
{
    // The window owns the separator, and addAction puts it into the context menu at the place
    // where it is created.
    auto *const separator = new QAction(&window);
    separator->setSeparator(true);
    window.addAction(separator);
    return separator;
}

QString printedText(const QPrinter &printer)
{
    // A print dialog can also direct the output to a file; the message then names that file
    // instead of the printer.
    if (!printer.outputFileName().isEmpty())
        return writtenText(printer.outputFileName());
    return QStringLiteral("Sent to the printer %1.").arg(printer.printerName());
}

} // namespace

// The window is the parent and so deletes this object. The folder path is copied, but the messages
// and the three dialogs are held by reference and must outlive the menu.
ResultsMenu::ResultsMenu(ResultsWindow &window, QMenuBar &menuBar, const ExamData::DataFolderPath &dataFolder,
                         Messages &messages, ResultsDialogs dialogs)
    : QObject(&window)
    , m_dataFolder(dataFolder)
    , m_messages(messages)
    , m_dialogs(dialogs)
{
    // With this policy Qt builds the context menu from the window's actions in the order they were
    // added, so the order of creation below is the order of the menu.
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction *const print =
        newAction(window, QStringLiteral("PrintReport"), QStringLiteral("Print report\u2026"),
                  QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction *const report =
        newAction(window, QStringLiteral("SaveReport"), QStringLiteral("Save report as PDF\u2026"),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    QAction *const reportsEnd = newSeparator(window);
    QAction *const csv =
        newAction(window, QStringLiteral("ExportResults"), QStringLiteral("Export results as CSV\u2026"),
                  QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction *const xlsx = newAction(window, QStringLiteral("ExportSpreadsheet"),
                                    QStringLiteral("Export results as spreadsheet\u2026"),
                                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // This separator is not handed to fillMenuBar: it divides the context menu alone, as the menu
    // bar gets the two groups as separate lists.
    newSeparator(window);
    QAction *const find = newAction(window, QStringLiteral("Find"), QStringLiteral("Find\u2026"),
                                    QKeySequence(Qt::CTRL | Qt::Key_F));
    QAction *const next =
        newAction(window, QStringLiteral("FindNext"), QStringLiteral("Find next"), QKeySequence(Qt::Key_F3));
    QAction *const previous =
        newAction(window, QStringLiteral("FindPrevious"), QStringLiteral("Find previous"),
                  QKeySequence(Qt::SHIFT | Qt::Key_F3));
    // They go on from the result selected in the window also while the find dialog has the keys.
    next->setShortcutContext(Qt::ApplicationShortcut);
    previous->setShortcutContext(Qt::ApplicationShortcut);
    connect(print, &QAction::triggered, this, &ResultsMenu::printReport);
    connect(report, &QAction::triggered, this, &ResultsMenu::saveReport);
    connect(csv, &QAction::triggered, this, &ResultsMenu::exportResults);
    connect(xlsx, &QAction::triggered, this, &ResultsMenu::exportSpreadsheet);
    connect(find, &QAction::triggered, &window, &ResultsWindow::openFind);
    // The signal carries no search direction, so a lambda supplies it; naming the window as
    // context ends the connection with the window.
    connect(next, &QAction::triggered, &window, [&window] { window.findResult(SearchDirection::Forward); });
    connect(previous, &QAction::triggered, &window,
            [&window] { window.findResult(SearchDirection::Backward); });
    fillMenuBar(menuBar, window, {print, report, reportsEnd, csv, xlsx}, messages, {find, next, previous});
    openContextMenuFromKeyboard(window);
}

void ResultsMenu::printReport()
{
    const QString caption = QStringLiteral("Print report");
    // Checked before any dialog opens, so that the user does not choose a period in vain.
    if (m_dialogs.printers.printerNames().isEmpty()) {
        m_messages.inform(
            QStringLiteral("No printer is set up on this computer. \"Save report as PDF\u2026\" "
                           "writes the report to a file."));
        return;
    }
    const std::optional<ResultsPeriod> period = m_dialogs.periods.periodFor(caption);
    if (!period)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so A4 is where the choice starts; the report scales itself down
    // if the page chosen is smaller.
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!m_dialogs.printers.choosePrinter(printer))
        return;
    // The closing text is composed after the dialog, when the printer holds the user's choice, and
    // before the printing, so it is only shown if the printing succeeds.
    tellOutcome([&] { return printResultsReport(m_dataFolder, printer, QDate::currentDate(), *period); },
                printedText(printer));
}

void ResultsMenu::saveReport()
{
    writeChosenFile(
        QStringLiteral("Save report as PDF"), QStringLiteral("PDF files (*.pdf)"), QStringLiteral("report"),
        [](const ExamData::DataFolderPath &dataFolder, const QString &path, const ResultsPeriod &period) {
            // The lambda captures nothing and so converts to the plain function pointer Export; it
            // supplies the date, which that signature lacks.
            return writeResultsReport(dataFolder, path, QDate::currentDate(), period);
        });
}

void ResultsMenu::exportResults()
{
    writeChosenFile(
        QStringLiteral("Export results as CSV"), QStringLiteral("CSV files (*.csv)"),
        QStringLiteral("results"),
        [](const ExamData::DataFolderPath &dataFolder, const QString &path, const ResultsPeriod &period) {
            // The menu writes the byte order mark, by which spreadsheet programs recognise UTF-8.
            return exportResultsCsv(dataFolder, path, ByteOrderMark::With, period);
        });
}

void ResultsMenu::exportSpreadsheet()
{
    // exportResultsXlsx has the signature of Export already and needs no lambda.
    writeChosenFile(QStringLiteral("Export results as spreadsheet"),
                    QStringLiteral("Excel workbooks (*.xlsx)"), QStringLiteral("results"), exportResultsXlsx);
}

void ResultsMenu::writeChosenFile(const QString &caption, const QString &filter, const QString &proposedName,
                                  Export write)
{
    // An empty optional means that the user cancelled, which differs from a period open at both
    // ends.
    const std::optional<ResultsPeriod> period = m_dialogs.periods.periodFor(caption);
    if (!period)
        return;
    QString chosenFilter;
    const QString path = m_dialogs.files.fileToWrite(caption, filter, proposedName, chosenFilter);
    if (path.isEmpty())
        return;
    // `period` and `path` are captured by reference, which holds because tellOutcome() runs the
    // work before it returns.
    tellOutcome([&] { return write(m_dataFolder, path, *period); }, writtenText(path));
}

void ResultsMenu::tellOutcome(const std::function<int()> &work, const QString &done)
{
    int leftOut = 0;
    // failureText() runs the work and gives a text if it failed; `leftOut` is meaningful only when
    // there is none.
    const std::optional<QString> failure =
        failureText(m_dataFolder, ExamData::ResultsFile::FileName, [&] { leftOut = work(); });
    if (failure) {
        m_messages.inform(*failure);
        return;
    }
    const QString note = leftOutText(leftOut);
    // With results left out, the note follows the success text after a blank line in the same
    // message.
    m_messages.inform(note.isEmpty() ? done : done + QStringLiteral("\n\n") + note);
}
