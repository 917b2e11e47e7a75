#pragma once

#include <QObject>
#include <QString>

class EditorWindow;
class FileChooser;
class Messages;

// The editor's context menu: "Import questions…" (Ctrl+I) appends the questions of a text file
// in the suite's text form or in GIFT; "Export questions…" (Ctrl+Shift+E, as Ctrl+E moves to
// the end of a text box) writes the bank as it stands in either form. The form follows the
// file type chosen in the dialog.
class QuestionsMenu : public QObject {
    Q_OBJECT

public:
    QuestionsMenu(EditorWindow &window, const QString &dataFolder, Messages &messages, FileChooser &files);

private:
    void importQuestions();
    void exportQuestions();

    EditorWindow &m_window;
    const QString m_dataFolder;
    Messages &m_messages;
    FileChooser &m_files;
};
