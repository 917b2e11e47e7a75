#include "ResultsMenu.h"

#include "DataFileError.h"
#include "Controls.h"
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
void Export(Messages &messages, const std::function<void()> &write)
{
    try {
        write();
    } catch (const ExamData::DataFileError &error) {
        messages.Inform(ErrorText(error));
    } catch (const UserFileError &error) {
        messages.Inform(ErrorText(error));
    }
}

} // namespace

ResultsMenu::ResultsMenu(QWidget &window, const QString &dataFolder, Messages &messages, FileChooser &files)
    : QObject(&window)
    , DataFolder(dataFolder)
    , UserMessages(messages)
    , Files(files)
{
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(NewAction(window, QStringLiteral("ExportResults"), QStringLiteral("Export results\u2026"),
                      QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &ResultsMenu::ExportResultsClick);
    connect(NewAction(window, QStringLiteral("Report"), QStringLiteral("Report\u2026"), QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, this, &ResultsMenu::ReportClick);
}

void ResultsMenu::ExportResultsClick()
{
    QString filter;
    const QString path = Files.FileToWrite(QStringLiteral("Export results"), QStringLiteral("CSV files (*.csv)"), filter);
    if (path.isEmpty())
        return;
    Export(UserMessages, [&] {
        WriteOutputFile(path, ResultsCsv(ReadResults(DataFolder, QuestionTexts::Skip), ByteOrderMark::With), DataFolder);
    });
}

void ResultsMenu::ReportClick()
{
    QString filter;
    const QString path = Files.FileToWrite(QStringLiteral("Report"), QStringLiteral("PDF files (*.pdf)"), filter);
    if (path.isEmpty())
        return;
    Export(UserMessages, [&] {
        const ResultsSnapshot results = ReadResults(DataFolder, QuestionTexts::Read);
        WriteOutputFile(path, ResultsReport(results, QDate::currentDate(), QLocale::system()), DataFolder);
    });
}
