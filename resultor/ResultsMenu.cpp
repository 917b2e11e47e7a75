#include "ResultsMenu.h"

#include "Controls.h"
#include "DataFolder.h"
#include "Failures.h"
#include "FileChooser.h"
#include "Messages.h"
#include "ResultsExports.h"
#include "ResultsFile.h"

#include <QAction>
#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>

namespace {

// Runs one export; a failure is told to the user and leaves any earlier file as it was.
void runExport(const QString &dataFolder, Messages &messages, const std::function<void()> &write)
{
    if (const std::optional<QString> failure =
            failureText(DataFolder::nativePath(dataFolder), ExamData::ResultsFile::FileName, write))
        messages.inform(*failure);
}

} // namespace

ResultsMenu::ResultsMenu(QWidget &window, const QString &dataFolder, Messages &messages, FileChooser &files)
    : QObject(&window)
    , m_dataFolder(dataFolder)
    , m_messages(messages)
    , m_files(files)
{
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(newAction(window, QStringLiteral("ExportResults"), QStringLiteral("Export results\u2026"),
                      QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &ResultsMenu::exportResults);
    connect(newAction(window, QStringLiteral("Report"), QStringLiteral("Report\u2026"),
                      QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &ResultsMenu::writeReport);
}

void ResultsMenu::exportResults()
{
    QString filter;
    const QString path =
        m_files.fileToWrite(QStringLiteral("Export results"), QStringLiteral("CSV files (*.csv)"), filter);
    if (path.isEmpty())
        return;
    runExport(m_dataFolder, m_messages, [&] { exportResultsCsv(m_dataFolder, path, ByteOrderMark::With); });
}

void ResultsMenu::writeReport()
{
    QString filter;
    const QString path =
        m_files.fileToWrite(QStringLiteral("Report"), QStringLiteral("PDF files (*.pdf)"), filter);
    if (path.isEmpty())
        return;
    runExport(m_dataFolder, m_messages,
              [&] { writeResultsReport(m_dataFolder, path, QDate::currentDate()); });
}
