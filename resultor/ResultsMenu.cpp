/*
 * Builds the window's three export commands and runs them. Each command hands writeChosenFile() a
 * caption, a file filter and a write function; that method asks for the path, runs the function
 * and reports the outcome in one message.
 */
#include "ResultsMenu.h"

#include "Controls.h"
#include "DataFolder.h"
#include "Failures.h"
#include "FileChooser.h"
#include "Messages.h"
#include "ResultsExports.h"
#include "ResultsFile.h"
#include "UserFile.h"
#include "WindowMenus.h"

#include <QAction>
#include <QDate>
#include <QMenuBar>
#include <QWidget>

#include <optional>

// The window is the QObject parent and so deletes this object; messages and files are kept as
// references and must outlive it.
ResultsMenu::ResultsMenu(QWidget &window, QMenuBar &menuBar, const QString &dataFolder, Messages &messages,
                         FileChooser &files)
    : QObject(&window)
    , m_dataFolder(dataFolder)
    , m_messages(messages)
    , m_files(files)
{
    // With this policy Qt builds the context menu from the window's own actions, so no menu is
    // assembled here.
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    QAction *const csv =
        newAction(window, QStringLiteral("ExportResults"), QStringLiteral("Export results\u2026"),
                  QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction *const xlsx =
        newAction(window, QStringLiteral("ExportSpreadsheet"), QStringLiteral("Export spreadsheet\u2026"),
                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QAction *const report = newAction(window, QStringLiteral("Report"), QStringLiteral("Report\u2026"),
                                      QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(csv, &QAction::triggered, this, &ResultsMenu::exportResults);
    connect(xlsx, &QAction::triggered, this, &ResultsMenu::exportSpreadsheet);
    connect(report, &QAction::triggered, this, &ResultsMenu::writeReport);
    fillMenuBar(menuBar, window, {csv, xlsx, report}, messages);
    openContextMenuFromKeyboard(window);
}

void ResultsMenu::exportResults()
{
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // writeChosenFile() takes.
    writeChosenFile(QStringLiteral("Export results"), QStringLiteral("CSV files (*.csv)"),
                    [](const QString &dataFolder, const QString &path) {
                        exportResultsCsv(dataFolder, path, ByteOrderMark::With);
                    });
}

void ResultsMenu::exportSpreadsheet()
{
    writeChosenFile(QStringLiteral("Export spreadsheet"), QStringLiteral("Excel workbooks (*.xlsx)"),
                    exportResultsXlsx);
}

void ResultsMenu::writeReport()
{
    writeChosenFile(QStringLiteral("Report"), QStringLiteral("PDF files (*.pdf)"),
                    [](const QString &dataFolder, const QString &path) {
                        // The date is taken when the report is written, after the file has been
                        // chosen.
                        writeResultsReport(dataFolder, path, QDate::currentDate());
                    });
}

void ResultsMenu::writeChosenFile(const QString &caption, const QString &filter,
                                  void (*write)(const QString &dataFolder, const QString &path))
{
    QString chosenFilter;
    const QString path = m_files.fileToWrite(caption, filter, chosenFilter);
    // No path means that there is nothing to write, and no message is shown.
    if (path.isEmpty())
        return;
    // An empty optional means that the write succeeded; otherwise it holds the text for the user.
    const std::optional<QString> failure =
        failureText(DataFolder::nativePath(m_dataFolder), ExamData::ResultsFile::FileName,
                    [&] { write(m_dataFolder, path); });
    m_messages.inform(failure ? *failure : writtenText(path));
}
