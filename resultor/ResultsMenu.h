#pragma once

#include <QObject>
#include <QString>

class FileChooser;
class Messages;
class QMenuBar;
class QWidget;

// The results window's commands, in its context menu (also on Shift+F10 and the Menu key) and in
// the File menu of its menu bar: "Export results…" (Ctrl+E, CSV), "Export spreadsheet…"
// (Ctrl+Shift+E, .xlsx) and "Report…" (Ctrl+P, PDF) write what the data files hold at that moment
// to a file the user chooses, and say where it went. Help tells the version.
class ResultsMenu : public QObject {
    Q_OBJECT

public:
    ResultsMenu(QWidget &window, QMenuBar &menuBar, const QString &dataFolder, Messages &messages,
                FileChooser &files);

private:
    void exportResults();
    void exportSpreadsheet();
    void writeReport();
    // Asks for the file and writes it; a failure is told to the user and leaves any earlier file
    // as it was.
    void writeChosenFile(const QString &caption, const QString &filter,
                         void (*write)(const QString &dataFolder, const QString &path));

    const QString m_dataFolder;
    Messages &m_messages;
    FileChooser &m_files;
};
