#pragma once

#include "BankEditor.h"
#include "DataFolderPath.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ComputedListModel;
class Messages;
class QCloseEvent;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;

// The question editor's window: it shows the bank its BankEditor holds and forwards every edit to
// it; closing writes the bank back to questions.dat in the data folder.
class EditorWindow : public QWidget {
    Q_OBJECT

public:
    EditorWindow(const ExamData::DataFolderPath &dataFolder, Messages &messages, QWidget *parent = nullptr);

    // The bank as it stands, with every edit.
    const ExamData::QuestionBank &bank() const { return m_editor.bank(); }
    // Why the `count` questions that an import found in `source` cannot be added, or nothing.
    std::optional<QString> importRefusal(std::size_t count, const QString &source) const;
    // Adds the questions at the end and shows the first of them.
    void appendQuestions(const std::vector<ExamData::QuestionRecord> &questions);
    // Above the controls, for the program's menus.
    QMenuBar *menuBar() const { return m_menuBar; }

    // Saves the bank as closing the window does, asking what closing asks; false when the author
    // keeps the window open.
    bool finish();
    // The same save with nobody asked (BankEditor::finishUnattended); what came of it.
    QStringList finishUnattended();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void showSelectedQuestion();
    void storeText(int field);
    void markText(int field);
    void storeCorrectAnswer(int index);
    void appendEmptyQuestion();
    void removeLastQuestion();

    void setupControls();
    void placeControls();
    void arrangeTabOrder();
    void connectSignals();
    // The question box, then the four answer boxes: text field 0 is the question, field k the
    // k-th answer, in the order the bank holds them.
    std::array<QLineEdit *, 5> textBoxes() const;
    // The position of the question shown, or -1.
    int currentQuestion() const;
    void appendEntries(int count);
    void removeLastEntry();
    void clearCorrectAnswer(int index);
    void checkCorrectAnswer(int index);
    void updateEnabled();

    Messages &m_messages;
    BankEditor m_editor;

    QMenuBar *const m_menuBar;
    // Holds the controls, below the menu bar.
    QWidget *const m_clientArea;
    // "Question #:", "Question", "Answer 1:" to "Answer 4:".
    const std::array<QLabel *, 6> m_captions;
    QComboBox *const m_questionList;
    // The entries of QuestionList, the numbers 1 to the bank's count, made when they are shown.
    ComputedListModel *const m_questionNumbers;
    QPushButton *const m_addButton;
    QPushButton *const m_deleteButton;
    QLineEdit *const m_questionBox;
    const std::array<QLineEdit *, 4> m_answerBoxes;
    // The radio buttons beside the answer boxes: the checked one marks the correct answer.
    const std::array<QRadioButton *, 4> m_correctAnswerButtons;
};
