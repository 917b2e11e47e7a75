#pragma once

#include <QObject>
#include <QString>

class FileChooser;
class Messages;
class QWidget;

// The results window's context menu: "Export results…" (Ctrl+E) and "Report…" (Ctrl+P), which
// write what the data files hold at that moment to a file the user chooses.
class ResultsMenu : public QObject {
    Q_OBJECT

public:
    ResultsMenu(QWidget &window, const QString &dataFolder, Messages &messages, FileChooser &files);

private:
    void exportResults();
    void writeReport();

    const QString m_dataFolder;
    Messages &m_messages;
    FileChooser &m_files;
};
