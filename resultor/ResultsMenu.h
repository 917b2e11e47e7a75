#pragma once

#include "DataFolderPath.h"

#include <QObject>
#include <QString>

#include <functional>

class FileChooser;
class Messages;
class PeriodChooser;
class PrinterChooser;
class QMenuBar;
class QPrinter;
class ResultsWindow;
struct ResultsPeriod;

// The dialogs the menu asks the user through: tests answer them.
struct ResultsDialogs {
    FileChooser &files;
    PeriodChooser &periods;
    PrinterChooser &printers;
};

// The results window's commands, in its context menu (also on Shift+F10 and the Menu key) and in
// its menu bar. In File: "Print report…" (Ctrl+P) through the system's print dialog, "Save report
// as PDF…" (Ctrl+Shift+P), "Export results as CSV…" (Ctrl+E) and "Export results as
// spreadsheet…" (Ctrl+Shift+E, .xlsx): each asks for the period first, works on what the data
// files hold at that moment, and says where its pages or its file went. In Edit: "Find…"
// (Ctrl+F), "Find next" (F3) and "Find previous" (Shift+F3). Help tells the version.
class ResultsMenu : public QObject {
    Q_OBJECT

public:
    ResultsMenu(ResultsWindow &window, QMenuBar &menuBar, const ExamData::DataFolderPath &dataFolder,
                Messages &messages, ResultsDialogs dialogs);

private:
    using Export = int (*)(const ExamData::DataFolderPath &dataFolder, const QString &path,
                           const ResultsPeriod &period);

    void printReport();
    void saveReport();
    void exportResults();
    void exportSpreadsheet();
    // Asks for the period and the file and writes it; a failure is told to the user and leaves
    // any earlier file as it was.
    void writeChosenFile(const QString &caption, const QString &filter, const QString &proposedName,
                         Export write);
    // Runs `work` on the data files and tells the user `done`, or why it failed.
    void tellOutcome(const std::function<int()> &work, const QString &done);

    const ExamData::DataFolderPath m_dataFolder;
    Messages &m_messages;
    ResultsDialogs m_dialogs;
};
