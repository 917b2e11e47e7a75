#include "ResultsMenu.h"

#include "Controls.h"
#include "DataFileError.h"
#include "FileChooser.h"
#include "Messages.h"
#include "ResultsCsv.h"
#include "ResultsReport.h"
#include "UserFile.h"

#include <QAction>
#include <QDate>
#include <QLocale>
#include <QWidget>

#include <functional>

namespace {

// Runs one export; a failure is told to the user and leaves any earlier file as it was.
void runExport(Messages &messages, const std::function<void()> &write)
{
    try {
        write();
    } catch (const ExamData::DataFileError &error) {
        messages.inform(errorText(error));
    } catch (const UserFileError &error) {
        messages.inform(errorText(error));
    }
}

} // namespace

ResultsMenu::ResultsMenu(QWidget &window, const QString &dataFolder, Messages &messages, FileChooser &files)
    : QObject(&window)
    , m_dataFolder(dataFolder)
    , m_userMessages(messages)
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
    runExport(m_userMessages, [&] {
        writeOutputFile(path, resultsCsv(readResults(m_dataFolder, QuestionTexts::Skip), ByteOrderMark::With),
                        m_dataFolder);
    });
}

void ResultsMenu::writeReport()
{
    QString filter;
    const QString path =
        m_files.fileToWrite(QStringLiteral("Report"), QStringLiteral("PDF files (*.pdf)"), filter);
    if (path.isEmpty())
        return;
    runExport(m_userMessages, [&] {
        const ResultsSnapshot results = readResults(m_dataFolder, QuestionTexts::Read);
        writeOutputFile(path, resultsReport(results, QDate::currentDate(), QLocale::system()), m_dataFolder);
    });
}
