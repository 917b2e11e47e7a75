#pragma once

#include "DataFolderPath.h"
#include "ResultSearch.h"
#include "ResultsBook.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class ComputedListModel;
class FindDialog;
class Messages;
class QComboBox;
class QLabel;
class QListView;
class QMenuBar;
class QPushButton;
class WrongTallyModel;

// The results window: one entry per recorded exam, the details of the selected one, and for
// every question of the bank how many recorded exams answered it wrongly. Deletes the selected
// record on request.
class ResultsWindow : public QWidget {
    Q_OBJECT

public:
    // `dataFolder` holds questions.dat and teststaken.dat; both are read here, by load.
    ResultsWindow(const ExamData::DataFolderPath &dataFolder, Messages &messages, QWidget *parent = nullptr);

    // Above the controls, for the program's menus.
    QMenuBar *menuBar() const { return m_menuBar; }

    // Opens the find dialog beside the window.
    void openFind();
    // Selects the next or the previous result that the find dialog's text matches, as a
    // selection in EmployeeBox by the user does; without a text, opens the dialog.
    void findResult(SearchDirection direction);

private:
    void load();
    void showSelectedRecord();
    void deleteSelectedRecord();

    void setupControls();
    void placeControls();
    void showChange(const ResultsBook::Change &change);
    void emptyLists();
    void fillEmployeeBox();
    void fillWrongList();
    QString employeeEntryText(int row) const;
    void setDetailLine(int index, const QString &caption);

    Messages &m_messages;
    ResultsBook m_book;

    QMenuBar *const m_menuBar;
    // Holds the controls, below the menu bar.
    QWidget *const m_clientArea;
    QPushButton *const m_deleteRecord;
    QListView *const m_wrongList;
    QComboBox *const m_employeeBox;
    // The entries of both lists are computed from the window state when they are shown.
    ComputedListModel *const m_employeeEntries;
    WrongTallyModel *const m_wrongLines;
    QLabel *const m_wrongListCaption;
    // The selected record's details, a line each; they keep the last record's details when
    // the lists are emptied.
    std::array<QLabel *, 6> m_detailLines{};
    // Made when first asked for.
    FindDialog *m_findDialog = nullptr;
};
