#include "EditorWindow.h"

#include "ClassicFont.h"
#include "ComputedListModel.h"
#include "Controls.h"
#include "DataFileError.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "StorableText.h"
#include "TextMarks.h"
#include "Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>

#include <cstddef>
#include <limits>
#include <new>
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

QString loadFailedText(const ExamData::DataFileError &error)
{
    return errorText(error)
           + QStringLiteral("\n\nThe file is left as it is, so that its questions can still be recovered. "
                            "The editor starts without questions and saves nothing when it closes.");
}

QString saveFailedText(const ExamData::DataFileError &error)
{
    return errorText(error)
           + QStringLiteral("\n\nKeep the window open with every edit, to close it again once the problem "
                            "is solved? If you answer No, the window closes without saving, and the "
                            "changes made in it are lost.");
}

QString changedOnDiskText(const std::string &folder)
{
    return QStringLiteral("The question bank in %1 has been saved by another window or program since "
                          "this window opened it. Replace it with the questions of this window? If you "
                          "answer No, the bank saved by the other stays as it is, this window closes "
                          "without saving, and the changes made in it are lost.")
        .arg(QFile::decodeName(QByteArray::fromStdString(folder)));
}

// The first few numbers of a list that may run to thousands.
QString numberList(const QStringList &numbers)
{
    constexpr qsizetype shown = 10;
    const QString list = QStringList(numbers.mid(0, shown)).join(QStringLiteral(", "));
    return numbers.size() > shown ? list + QStringLiteral(" and %1 more").arg(numbers.size() - shown) : list;
}

} // namespace

EditorWindow::EditorWindow(const QString &dataFolder, Messages &messages, QWidget *parent)
    : QWidget(parent)
    , m_dataFolder(QFile::encodeName(dataFolder).toStdString())
    , m_messenger(messages)
    , m_captions(newControls<QLabel, 6>(this, QStringLiteral("QuestionLabel")))
    , m_questionList(newList(this))
    , m_questionNumbers(newNumbers(m_questionList))
    , m_addButton(
          newControl<QPushButton>(this, QStringLiteral("AddQuestion"), QStringLiteral("Add Question")))
    , m_deleteButton(newControl<QPushButton>(this, QStringLiteral("DeleteQuestion"),
                                             QStringLiteral("Delete Last Ques.")))
    , m_questionBox(newControl<QLineEdit>(this, QStringLiteral("Answer0")))
    , m_answerBoxes(newAnswerBoxes(this))
    , m_correctAnswerButtons(newControls<QRadioButton, 4>(this, QStringLiteral("CorrectAnswerLabel")))
{
    setWindowTitle(QStringLiteral("Quizsmith"));
    setFont(classicFont());
    setFixedSize(Twips::size(4305, 2850));
    placeControls();
    arrangeTabOrder();
    connectSignals();
    // Enter on a button presses it, as Space does.
    m_addButton->setAutoDefault(true);
    m_deleteButton->setAutoDefault(true);
    m_addButton->setFocus();
    load();
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(finishEditing());
}

std::array<QLineEdit *, 5> EditorWindow::textBoxes() const
{
    return {m_questionBox, m_answerBoxes[0], m_answerBoxes[1], m_answerBoxes[2], m_answerBoxes[3]};
}

void EditorWindow::placeControls()
{
    const std::array<QString, 6> captions{QStringLiteral("Question #:"), QStringLiteral("Question"),
                                          QStringLiteral("Answer 1:"),   QStringLiteral("Answer 2:"),
                                          QStringLiteral("Answer 3:"),   QStringLiteral("Answer 4:")};
    for (std::size_t index = 0; index < m_captions.size(); ++index) {
        m_captions[index]->setText(captions[index]);
        m_captions[index]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_captions[0]->setGeometry(Twips::rect(0, 0, 1095, 375));
    for (int index = 1; index < 6; ++index) {
        m_captions[index]->setGeometry(Twips::rect(0, 480 * index, 855, 255));
    }

    m_questionList->setGeometry(Twips::rect(840, 0, 615, 315));
    m_questionList->setAccessibleName(m_captions[0]->text());
    m_captions[0]->setBuddy(m_questionList);
    m_addButton->setGeometry(Twips::rect(1440, 0, 1215, 375));
    m_deleteButton->setGeometry(Twips::rect(2640, 0, 1575, 375));

    const std::array<QLineEdit *, 5> boxes = textBoxes();
    for (int index = 0; index < 5; ++index) {
        QLineEdit *const box = boxes[index];
        box->setGeometry(Twips::rect(840, 480 * (index + 1), 3015, 285));
        // A text may be as long as the bank can hold; cutting it here would change the bank
        // merely by showing it.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setAccessibleName(m_captions[index + 1]->text());
        m_captions[index + 1]->setBuddy(box);
    }
    for (int index = 0; index < 4; ++index) {
        QRadioButton *const button = m_correctAnswerButtons[index];
        button->setText(QStringLiteral("Option1"));
        button->setGeometry(Twips::rect(3960, 480 * (index + 2), 255, 255));
        button->setAccessibleName(QStringLiteral("Answer %1 is correct").arg(index + 1));
    }
}

void EditorWindow::arrangeTabOrder()
{
    QWidget *previous = m_addButton;
    const auto follow = [&previous](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (QLineEdit *const box : textBoxes()) {
        follow(box);
    }
    for (QRadioButton *const button : m_correctAnswerButtons) {
        follow(button);
    }
    follow(m_questionList);
    follow(m_deleteButton);
}

void EditorWindow::connectSignals()
{
    connect(m_questionList, &QComboBox::currentIndexChanged, this, &EditorWindow::showSelectedQuestion);
    connect(m_addButton, &QPushButton::clicked, this, &EditorWindow::appendEmptyQuestion);
    connect(m_deleteButton, &QPushButton::clicked, this, &EditorWindow::removeLastQuestion);
    const std::array<QLineEdit *, 5> boxes = textBoxes();
    for (int field = 0; field < 5; ++field) {
        connect(boxes[field], &QLineEdit::textChanged, this, [this, field] { storeText(field); });
    }
    // Checking a button, by the user or by code, toggles it on exactly once; clearing one toggles
    // it off, which chooses nothing.
    for (int index = 0; index < 4; ++index) {
        connect(m_correctAnswerButtons[index], &QRadioButton::toggled, this, [this, index](bool checked) {
            if (checked) {
                storeCorrectAnswer(index);
            }
        });
    }
}

void EditorWindow::load()
{
    // Taken before reading: a save in between then makes closing ask, rather than go unnoticed.
    m_loadedStamp = ExamData::stampOf(m_dataFolder, ExamData::QuestionBankFile::FileName);
    try {
        m_questions = ExamData::QuestionBankFile::loadQuestionBank(m_dataFolder);
    } catch (const ExamData::DataFileError &error) {
        m_bankLoaded = false;
        m_messenger.inform(loadFailedText(error));
    } catch (const std::bad_alloc &) {
        m_bankLoaded = false;
        m_messenger.inform(
            loadFailedText(ExamData::OutOfMemoryError(m_dataFolder, ExamData::QuestionBankFile::FileName)));
    }
    appendEntries(m_questions.count());
    if (!m_questions.empty()) {
        m_questionList->setCurrentIndex(0);
    }
    updateEnabled();
}

void EditorWindow::showSelectedQuestion()
{
    const int position = currentQuestion();
    if (position < 0) {
        return;
    }
    updateEnabled();
    // Each text set here is stored again through its box's change, so the question is read once
    // first.
    const ExamData::QuestionRecord question = m_questions.at(position);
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
    if (position < 0) {
        return;
    }
    ExamData::QuestionRecord question = m_questions.at(position);
    std::string text = box->text().toStdString();
    std::string &stored = field == 0 ? question.questionText : question.answerText[field - 1];
    if (stored == text) {
        return;
    }
    stored = std::move(text);
    m_questions.set(position, std::move(question));
}

void EditorWindow::storeCorrectAnswer(int index)
{
    const int position = currentQuestion();
    if (position < 0) {
        return;
    }
    ExamData::QuestionRecord question = m_questions.at(position);
    if (question.correctAnswer != index) {
        question.correctAnswer = static_cast<std::uint8_t>(index);
        m_questions.set(position, std::move(question));
    }
}

void EditorWindow::appendEmptyQuestion()
{
    if (!canAppend(1)) {
        return;
    }
    m_questions.append({});
    appendEntries(1);
    // Selecting the new entry shows it, as a selection by the user does, and enables the boxes.
    m_questionList->setCurrentIndex(m_questions.count() - 1);
}

bool EditorWindow::canAppend(std::size_t count) const
{
    return m_bankLoaded
           && static_cast<std::size_t>(m_questions.count()) + count
                  <= static_cast<std::size_t>(ExamData::MaxQuestionCount);
}

void EditorWindow::appendQuestions(const std::vector<ExamData::QuestionRecord> &questions)
{
    if (questions.empty() || !canAppend(questions.size())) {
        return;
    }
    const int first = m_questions.count();
    for (const ExamData::QuestionRecord &question : questions)
        m_questions.append(question);
    appendEntries(m_questions.count() - first);
    m_questionList->setCurrentIndex(first);
}

void EditorWindow::removeLastQuestion()
{
    if (m_questions.empty()) {
        return;
    }
    m_questions.removeLast();
    removeLastEntry();
    updateEnabled();
}

// Whether the window may close: it saves the bank first, unless the user keeps the window open
// to correct texts or to try again after a failed save.
bool EditorWindow::finishEditing()
{
    return !m_bankLoaded || !replacingConfirmed() || (maySaveSubstitutes() && savedOrGivenUp());
}

// A bank that another window or program saved after this one loaded is replaced only when the
// user says so; a bank that has gone meanwhile holds nobody's edits.
bool EditorWindow::replacingConfirmed()
{
    const ExamData::FileStamp now = ExamData::stampOf(m_dataFolder, ExamData::QuestionBankFile::FileName);
    if (!now.present || now == m_loadedStamp) {
        return true;
    }
    return m_messenger.ask(changedOnDiskText(m_dataFolder));
}

bool EditorWindow::savedOrGivenUp()
{
    try {
        ExamData::QuestionBankFile::saveQuestionBank(m_dataFolder, m_questions);
        return true;
    } catch (const ExamData::DataFileError &error) {
        return !m_messenger.ask(saveFailedText(error));
    } catch (const std::bad_alloc &) {
        return !m_messenger.ask(
            saveFailedText(ExamData::OutOfMemoryError(m_dataFolder, ExamData::QuestionBankFile::FileName)));
    }
}

// Characters that questions.dat cannot keep are saved as "?" (control characters are left out);
// the author is asked first, and may keep the window open to type them another way. Only edited
// and added questions can hold such characters: every other one is saved as the bytes it was
// read from.
bool EditorWindow::maySaveSubstitutes()
{
    QString unkept;
    QStringList numbers;
    std::vector<int> substituted;
    for (const int position : m_questions.changedPositions()) {
        const QString characters = TextMarks::unkeptCharacters(m_questions.at(position));
        if (characters.isEmpty())
            continue;
        unkept += characters;
        numbers << QString::number(position + 1);
        substituted.push_back(position);
    }
    if (numbers.isEmpty())
        return true;
    const QString which = numbers.size() == 1 ? QStringLiteral("Question %1 holds").arg(numbers.front())
                                              : QStringLiteral("Questions %1 hold").arg(numberList(numbers));
    const QString question =
        QStringLiteral("%1 characters that the question bank cannot keep: %2.\n\nSaved now, they become "
                       "\"?\", and control characters are left out. Save the questions so?")
            .arg(which, StorableText::characterList(StorableText::unkeptCharacters(unkept)));
    if (!m_messenger.ask(question))
        return false;
    for (const int position : substituted) {
        ExamData::QuestionRecord record = m_questions.at(position);
        TextMarks::keepOnlyStorable(record);
        m_questions.set(position, std::move(record));
    }
    return true;
}

int EditorWindow::currentQuestion() const
{
    const int position = m_questionList->currentIndex();
    if (position < 0 || position >= m_questions.count()) {
        return -1;
    }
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

// A CorrectAnswer outside 0..3 comes only from a damaged file; it leaves every button clear.
void EditorWindow::checkCorrectAnswer(int index)
{
    if (index >= 0 && index < static_cast<int>(m_correctAnswerButtons.size())) {
        m_correctAnswerButtons[index]->setChecked(true);
    }
}

// The boxes and buttons take edits only while a question is current; disabled, they keep
// showing what they showed.
void EditorWindow::updateEnabled()
{
    const bool questionCurrent = currentQuestion() >= 0;
    for (QLineEdit *const box : textBoxes()) {
        box->setEnabled(questionCurrent);
    }
    for (QRadioButton *const button : m_correctAnswerButtons) {
        button->setEnabled(questionCurrent);
    }
    m_addButton->setEnabled(canAppend(1));
}
