#include "EditorWindow.h"

#include "ChoiceListAccessible.h"
#include "ClassicFont.h"
#include "ComputedListModel.h"
#include "Controls.h"
#include "Messages.h"
#include "TextMarks.h"
#include "Twips.h"
#include "WindowMenus.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cstddef>
#include <limits>
#include <utility>

namespace {

QComboBox *newList(QWidget *parent)
{
    auto *const list = newControl<QComboBox>(parent, QStringLiteral("QuestionList"));
    list->setEditable(false);
    return list;
}

// The boxes are named Answer0 (the question) to Answer4.
std::array<QLineEdit *, 4> newAnswerBoxes(QWidget *parent)
{
    std::array<QLineEdit *, 4> boxes{};
    for (std::size_t index = 0; index < boxes.size(); ++index)
        boxes[index] = newControl<QLineEdit>(parent, QStringLiteral("Answer%1").arg(index + 1));
    return boxes;
}

// Entry i of the list is the number of question i + 1.
ComputedListModel *newNumbers(QComboBox *list)
{
    auto *const numbers = new ComputedListModel([](int row) { return QString::number(row + 1); }, list);
    showEntries(*list, *numbers);
    return numbers;
}

} // namespace

EditorWindow::EditorWindow(const ExamData::DataFolderPath &dataFolder, Messages &messages, QWidget *parent)
    : QWidget(parent)
    , m_messages(messages)
    , m_editor(dataFolder)
    , m_menuBar(newControl<QMenuBar>(this, QStringLiteral("MenuBar")))
    , m_clientArea(newClientArea(*this, *m_menuBar, Twips::size(4305, 2850), WindowBorder::Fixed))
    , m_captions(newControls<QLabel, 6>(m_clientArea, QStringLiteral("QuestionLabel")))
    , m_questionList(newList(m_clientArea))
    , m_questionNumbers(newNumbers(m_questionList))
    , m_addButton(newControl<QPushButton>(m_clientArea, QStringLiteral("AddQuestion"),
                                          QStringLiteral("Add Question")))
    , m_deleteButton(newControl<QPushButton>(m_clientArea, QStringLiteral("DeleteQuestion"),
                                             QStringLiteral("Delete Last Ques.")))
    , m_questionBox(newControl<QLineEdit>(m_clientArea, QStringLiteral("Answer0")))
    , m_answerBoxes(newAnswerBoxes(m_clientArea))
    , m_correctAnswerButtons(newControls<QRadioButton, 4>(m_clientArea, QStringLiteral("CorrectAnswerLabel")))
{
    nameChoiceListsByTheirAccessibleName();
    setWindowTitle(QStringLiteral("Quizsmith"));
    setFont(classicFont());
    setupControls();
    arrangeTabOrder();
    connectSignals();
    // Enter on a button presses it, as Space does.
    m_addButton->setAutoDefault(true);
    m_deleteButton->setAutoDefault(true);
    m_addButton->setFocus();
    load();
}

// The window closes only once the bank is saved, or the author has given up saving it.
void EditorWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(finish());
}

bool EditorWindow::finish()
{
    return m_editor.finish(m_messages);
}

QStringList EditorWindow::finishUnattended()
{
    return m_editor.finishUnattended();
}

std::array<QLineEdit *, 5> EditorWindow::textBoxes() const
{
    return {m_questionBox, m_answerBoxes[0], m_answerBoxes[1], m_answerBoxes[2], m_answerBoxes[3]};
}

void EditorWindow::setupControls()
{
    const std::array<QString, 6> captions{QStringLiteral("Question #:"), QStringLiteral("Question"),
                                          QStringLiteral("Answer 1:"),   QStringLiteral("Answer 2:"),
                                          QStringLiteral("Answer 3:"),   QStringLiteral("Answer 4:")};
    for (std::size_t index = 0; index < m_captions.size(); ++index) {
        m_captions[index]->setText(captions[index]);
        m_captions[index]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    placeControls();
    // A screen reader says the list's name and then its number: "Question #, 3".
    m_questionList->setAccessibleName(QStringLiteral("Question #"));
    m_captions[0]->setBuddy(m_questionList);

    const std::array<QLineEdit *, 5> boxes = textBoxes();
    for (int index = 0; index < 5; ++index) {
        QLineEdit *const box = boxes[index];
        // A text may be as long as the bank can hold; cutting it here would change the bank
        // merely by showing it.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setAccessibleName(m_captions[index + 1]->text());
        m_captions[index + 1]->setBuddy(box);
    }
    for (int index = 0; index < 4; ++index) {
        QRadioButton *const button = m_correctAnswerButtons[index];
        button->setText(QStringLiteral("Option1"));
        button->setAccessibleName(QStringLiteral("Answer %1 is correct").arg(index + 1));
    }
}

void EditorWindow::placeControls()
{
    const std::pair<QWidget *, QRect> places[] = {
        {m_captions[0], Twips::rect(0, 0, 1095, 375)},
        {m_questionList, Twips::rect(840, 0, 615, 315)},
        {m_addButton, Twips::rect(1440, 0, 1215, 375)},
        {m_deleteButton, Twips::rect(2640, 0, 1575, 375)},
        {m_captions[1], Twips::rect(0, 480, 855, 255)},
        {m_questionBox, Twips::rect(840, 480, 3015, 285)},
        {m_captions[2], Twips::rect(0, 960, 855, 255)},
        {m_answerBoxes[0], Twips::rect(840, 960, 3015, 285)},
        {m_correctAnswerButtons[0], Twips::rect(3960, 960, 255, 255)},
        {m_captions[3], Twips::rect(0, 1440, 855, 255)},
        {m_answerBoxes[1], Twips::rect(840, 1440, 3015, 285)},
        {m_correctAnswerButtons[1], Twips::rect(3960, 1440, 255, 255)},
        {m_captions[4], Twips::rect(0, 1920, 855, 255)},
        {m_answerBoxes[2], Twips::rect(840, 1920, 3015, 285)},
        {m_correctAnswerButtons[2], Twips::rect(3960, 1920, 255, 255)},
        {m_captions[5], Twips::rect(0, 2400, 855, 255)},
        {m_answerBoxes[3], Twips::rect(840, 2400, 3015, 285)},
        {m_correctAnswerButtons[3], Twips::rect(3960, 2400, 255, 255)},
    };
    for (const auto &[control, place] : places)
        control->setGeometry(place);
}

void EditorWindow::arrangeTabOrder()
{
    QWidget *previous = m_addButton;
    const auto follow = [&previous](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (QLineEdit *const box : textBoxes())
        follow(box);
    for (QRadioButton *const button : m_correctAnswerButtons)
        follow(button);
    follow(m_questionList);
    follow(m_deleteButton);
}

void EditorWindow::connectSignals()
{
    connect(m_questionList, &QComboBox::currentIndexChanged, this, &EditorWindow::showSelectedQuestion);
    connect(m_addButton, &QPushButton::clicked, this, &EditorWindow::appendEmptyQuestion);
    connect(m_deleteButton, &QPushButton::clicked, this, &EditorWindow::removeLastQuestion);
    const std::array<QLineEdit *, 5> boxes = textBoxes();
    for (int field = 0; field < 5; ++field)
        connect(boxes[field], &QLineEdit::textChanged, this, [this, field] { storeText(field); });
    // Checking a button, by the user or by code, toggles it on exactly once; clearing one toggles
    // it off, which chooses nothing.
    for (int index = 0; index < 4; ++index) {
        connect(m_correctAnswerButtons[index], &QRadioButton::toggled, this, [this, index](bool checked) {
            if (checked)
                storeCorrectAnswer(index);
        });
    }
}

void EditorWindow::load()
{
    if (const std::optional<QString> failure = m_editor.load())
        m_messages.inform(*failure);
    appendEntries(m_editor.bank().count());
    if (!m_editor.bank().empty())
        m_questionList->setCurrentIndex(0);
    updateEnabled();
}

void EditorWindow::showSelectedQuestion()
{
    const int position = currentQuestion();
    if (position < 0)
        return;
    updateEnabled();
    // Each text set here is stored again through its box's change, so the question is read once
    // first.
    const ExamData::QuestionRecord question = m_editor.bank().at(position);
    for (int index = 0; index < 4; ++index) {
        m_answerBoxes[index]->setText(QString::fromStdString(question.answerText[index]));
        clearCorrectAnswer(index);
    }
    checkCorrectAnswer(question.correctAnswer);
    m_questionBox->setText(QString::fromStdString(question.questionText));
    // A box whose text was already the question's raised no change, and its mark may belong
    // to no question yet.
    for (int field = 0; field < int(textBoxes().size()); ++field)
        markText(field);
}

void EditorWindow::markText(int field)
{
    QLineEdit *const box = textBoxes()[field];
    TextMarks::show(*box, TextMarks::problems(field, box->text()));
}

void EditorWindow::storeText(int field)
{
    markText(field);
    QLineEdit *const box = textBoxes()[field];
    const int position = currentQuestion();
    if (position < 0)
        return;
    m_editor.setText(position, field, box->text().toStdString());
}

void EditorWindow::storeCorrectAnswer(int index)
{
    const int position = currentQuestion();
    if (position < 0)
        return;
    m_editor.setCorrectAnswer(position, index);
}

void EditorWindow::appendEmptyQuestion()
{
    if (!m_editor.append(std::vector<ExamData::QuestionRecord>(1)))
        return;
    appendEntries(1);
    // Selecting the new entry shows it, as a selection by the user does, and enables the boxes.
    m_questionList->setCurrentIndex(m_editor.bank().count() - 1);
}

std::optional<QString> EditorWindow::importRefusal(std::size_t count, const QString &source) const
{
    return m_editor.importRefusal(count, source);
}

void EditorWindow::appendQuestions(const std::vector<ExamData::QuestionRecord> &questions)
{
    const int first = m_editor.bank().count();
    if (questions.empty() || !m_editor.append(questions))
        return;
    appendEntries(m_editor.bank().count() - first);
    m_questionList->setCurrentIndex(first);
}

void EditorWindow::removeLastQuestion()
{
    if (m_editor.bank().empty())
        return;
    m_editor.removeLast();
    removeLastEntry();
    updateEnabled();
}

int EditorWindow::currentQuestion() const
{
    const int position = m_questionList->currentIndex();
    if (position < 0 || position >= m_editor.bank().count())
        return -1;
    return position;
}

// Adding entries raises nothing and keeps the selection as it was; only an empty list would
// otherwise select its first new entry by itself.
void EditorWindow::appendEntries(int count)
{
    const QSignalBlocker blocker(m_questionList);
    const int selected = m_questionList->currentIndex();
    m_questionNumbers->appendRows(count);
    m_questionList->setCurrentIndex(selected);
}

// Removing an entry raises nothing; removing the selected one leaves no selection instead of
// moving it to the entry before.
void EditorWindow::removeLastEntry()
{
    const QSignalBlocker blocker(m_questionList);
    const int last = m_questionList->count() - 1;
    const int selected = m_questionList->currentIndex();
    m_questionNumbers->removeLastRow();
    m_questionList->setCurrentIndex(selected == last ? -1 : selected);
}

// The checked button of a group cannot be cleared while it is exclusive.
void EditorWindow::clearCorrectAnswer(int index)
{
    QRadioButton *const button = m_correctAnswerButtons[index];
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

// A correctAnswer outside 0..3 comes only from a damaged file; it leaves every button clear.
void EditorWindow::checkCorrectAnswer(int index)
{
    if (index >= 0 && index < static_cast<int>(m_correctAnswerButtons.size()))
        m_correctAnswerButtons[index]->setChecked(true);
}

// The boxes and buttons take edits only while a question is current; disabled, they keep
// showing what they showed.
void EditorWindow::updateEnabled()
{
    const bool questionCurrent = currentQuestion() >= 0;
    for (QLineEdit *const box : textBoxes())
        box->setEnabled(questionCurrent);
    for (QRadioButton *const button : m_correctAnswerButtons)
        button->setEnabled(questionCurrent);
    m_addButton->setEnabled(m_editor.canAppend(1));
}
