#pragma once

#include "FileStamp.h"
#include "QuestionBank.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class ComputedListModel;
class Messages;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The question editor: the whole bank is held here from opening to closing, every edit goes
// straight into it, and closing writes it back to questions.dat in the data folder.
class EditorWindow : public QWidget {
    Q_OBJECT

public:
    EditorWindow(const QString &dataFolder, Messages &messages, QWidget *parent = nullptr);

    // The bank as it stands, with every edit.
    const ExamData::QuestionBank &Bank() const { return Questions; }
    // Whether `count` more questions can be added: the bank was read and stays within its size.
    bool CanAppend(std::size_t count) const;
    // Adds the questions at the end and shows the first of them.
    void AppendQuestions(const std::vector<ExamData::QuestionRecord> &questions);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Load();
    void ShowSelectedQuestion();
    void StoreText(int field);
    void StoreCorrectAnswer(int index);
    void AppendEmptyQuestion();
    void RemoveLastQuestion();
    bool FinishEditing();
    bool ReplacingConfirmed();
    bool SavedOrGivenUp();

    void PlaceControls();
    void ArrangeTabOrder();
    void ConnectSignals();
    // The question box, then the four answer boxes: text field 0 is the question, field k the
    // k-th answer, in the order the bank holds them.
    std::array<QLineEdit *, 5> TextBoxes() const;
    // The position of the question shown, or -1.
    int CurrentQuestion() const;
    void AppendEntries(int count);
    void RemoveLastEntry();
    void ClearCorrectAnswer(int index);
    void CheckCorrectAnswer(int index);
    void UpdateEnabled();
    bool MaySaveSubstitutes();

    const std::string DataFolder;
    Messages &Messenger;

    // "Question #:", "Question", "Answer 1:" to "Answer 4:".
    const std::array<QLabel *, 6> Captions;
    QComboBox *const QuestionList;
    // The entries of QuestionList, the numbers 1 to the bank's count, made when they are shown.
    ComputedListModel *const QuestionNumbers;
    QPushButton *const AddButton;
    QPushButton *const DeleteButton;
    QLineEdit *const QuestionBox;
    const std::array<QLineEdit *, 4> AnswerBoxes;
    // The radio buttons beside the answer boxes: the checked one marks the correct answer.
    const std::array<QRadioButton *, 4> CorrectAnswerButtons;

    ExamData::QuestionBank Questions;
    // False when questions.dat could not be read on opening: that file is then never replaced,
    // so the bank in it can still be recovered.
    bool BankLoaded = true;
    // questions.dat as it was when the bank was loaded, to see whether somebody saved it since.
    ExamData::FileStamp LoadedStamp;
};
