#pragma once

#include "TestRecordList.h"

#include <QWidget>

#include <array>
#include <exception>
#include <cstdint>
#include <string>
#include <vector>

class ComputedListModel;
class Messages;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class WrongTallyModel;

// The results window: one entry per recorded exam, the details of the selected one, and for
// every question of the bank how many recorded exams answered it wrongly. Deletes the selected
// record on request.
class ResultsWindow : public QWidget {
    Q_OBJECT

public:
    // `dataFolder` holds questions.dat and teststaken.dat; both are read here, by Load.
    ResultsWindow(const QString &dataFolder, Messages &messages, QWidget *parent = nullptr);

private:
    void Load();
    void ShowSelectedRecord();
    void DeleteSelectedRecord();

    void SetupControls();
    void ReadQuestionCount();
    void ReadRecords();
    void RemoveRecord(int position);
    void ShowRecords(ExamData::TestRecordList stored);
    void EmptyLists();
    void FillEmployeeBox();
    void FillWrongList();
    QString EmployeeEntryText(int row) const;
    void SetStatsCaption(int index, const QString &caption);
    void ShowError(const std::exception &error);

    const std::string DataFolder;
    Messages &UserMessages;

    QPushButton *const DeleteRecord;
    QListView *const WrongList;
    QComboBox *const EmployeeBox;
    // The entries of both lists are computed from the window state when they are shown.
    ComputedListModel *const EmployeeEntries;
    WrongTallyModel *const WrongLines;
    QLabel *const WrongListCaption;
    // The selected record's details, a line each; they keep the last record's details when
    // the lists are emptied.
    std::array<QLabel *, 6> DetailLines{};

    // As questions.dat gives it, or 0 when that file cannot be read.
    std::int16_t BankQuestionCount = 0;
    // As the file holds them (TotalTime in milliseconds): a removal names the record exactly as
    // it was read, so that it never takes out a record another program has changed.
    ExamData::TestRecordList TestRecords;
};
