#pragma once

#include "DataFolderPath.h"

#include <QObject>
#include <QString>

class EditorWindow;
class FileChooser;
class Messages;
struct QuestionImport;

// The editor's commands, in its context menu (also on Shift+F10 and the Menu key) and in the File
// menu of its menu bar: "Import questions…" (Ctrl+I) appends the questions of a text file in the
// suite's text form or in GIFT; "Export questions…" (Ctrl+Shift+E, as Ctrl+E moves to the end of
// a text box) writes the bank as it stands in either form and says where it went. A name ending
// in ".gift" is GIFT; any other follows the file type chosen in the dialog. Help tells the
// version.
class QuestionsMenu : public QObject {
    Q_OBJECT

public:
    QuestionsMenu(EditorWindow &window, const ExamData::DataFolderPath &dataFolder, Messages &messages,
                  FileChooser &files);

private:
    void importQuestions();
    void exportQuestions();
    bool mayImport(const QString &name, const QuestionImport &found);

    EditorWindow &m_window;
    const ExamData::DataFolderPath m_dataFolder;
    Messages &m_messages;
    FileChooser &m_files;
};
