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

QComboBox *NewList(QWidget *parent)
{
    auto *const list = NewControl<QComboBox>(parent, QStringLiteral("QuestionList"));
    list->setEditable(false);
    return list;
}

// The boxes are named Answer0 (the question) to Answer4.
std::array<QLineEdit *, 4> NewAnswerBoxes(QWidget *parent)
{
    std::array<QLineEdit *, 4> boxes{};
    for (std::size_t index = 0; index < boxes.size(); ++index)
        boxes[index] = NewControl<QLineEdit>(parent, QStringLiteral("Answer%1").arg(index + 1));
    return boxes;
}

// Entry i of the list is the number of question i + 1.
ComputedListModel *NewNumbers(QComboBox *list)
{
    auto *const numbers = new ComputedListModel([](int row) { return QString::number(row + 1); }, list);
    ShowEntries(*list, *numbers);
    return numbers;
}

QString LoadFailedText(const ExamData::DataFileError &error)
{
    return ErrorText(error)
        + QStringLiteral("\n\nThe file is left as it is, so that its questions can still be recovered. "
                         "The editor starts without questions and saves nothing when it closes.");
}

QString SaveFailedText(const ExamData::DataFileError &error)
{
    return ErrorText(error)
        + QStringLiteral("\n\nKeep the window open with every edit, to close it again once the problem "
                         "is solved? If you answer No, the window closes without saving, and the "
                         "changes made in it are lost.");
}

QString ChangedOnDiskText(const std::string &folder)
{
    return QStringLiteral("The question bank in %1 has been saved by another window or program since "
                          "this window opened it. Replace it with the questions of this window? If you "
                          "answer No, the bank saved by the other stays as it is, this window closes "
                          "without saving, and the changes made in it are lost.")
        .arg(QFile::decodeName(QByteArray::fromStdString(folder)));
}

// The first few numbers of a list that may run to thousands.
QString NumberList(const QStringList &numbers)
{
    constexpr qsizetype Shown = 10;
    const QString list = QStringList(numbers.mid(0, Shown)).join(QStringLiteral(", "));
    return numbers.size() > Shown ? list + QStringLiteral(" and %1 more").arg(numbers.size() - Shown) : list;
}

} // namespace

EditorWindow::EditorWindow(const QString &dataFolder, Messages &messages, QWidget *parent)
    : QWidget(parent)
    , DataFolder(QFile::encodeName(dataFolder).toStdString())
    , Messenger(messages)
    , Captions(NewControls<QLabel, 6>(this, QStringLiteral("QuestionLabel")))
    , QuestionList(NewList(this))
    , QuestionNumbers(NewNumbers(QuestionList))
    , AddButton(NewControl<QPushButton>(this, QStringLiteral("AddQuestion"), QStringLiteral("Add Question")))
    , DeleteButton(
          NewControl<QPushButton>(this, QStringLiteral("DeleteQuestion"), QStringLiteral("Delete Last Ques.")))
    , QuestionBox(NewControl<QLineEdit>(this, QStringLiteral("Answer0")))
    , AnswerBoxes(NewAnswerBoxes(this))
    , CorrectAnswerButtons(NewControls<QRadioButton, 4>(this, QStringLiteral("CorrectAnswerLabel")))
{
    setWindowTitle(QStringLiteral("Quizsmith"));
    setFont(ClassicFont());
    setFixedSize(Twips::Size(4305, 2850));
    PlaceControls();
    ArrangeTabOrder();
    ConnectSignals();
    // Enter on a button presses it, as Space does.
    AddButton->setAutoDefault(true);
    DeleteButton->setAutoDefault(true);
    AddButton->setFocus();
    Load();
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    event->setAccepted(FinishEditing());
}

std::array<QLineEdit *, 5> EditorWindow::TextBoxes() const
{
    return {QuestionBox, AnswerBoxes[0], AnswerBoxes[1], AnswerBoxes[2], AnswerBoxes[3]};
}

void EditorWindow::PlaceControls()
{
    const std::array<QString, 6> captions{QStringLiteral("Question #:"), QStringLiteral("Question"),
        QStringLiteral("Answer 1:"), QStringLiteral("Answer 2:"), QStringLiteral("Answer 3:"),
        QStringLiteral("Answer 4:")};
    for (std::size_t index = 0; index < Captions.size(); ++index) {
        Captions[index]->setText(captions[index]);
        Captions[index]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    Captions[0]->setGeometry(Twips::Rect(0, 0, 1095, 375));
    for (int index = 1; index < 6; ++index) {
        Captions[index]->setGeometry(Twips::Rect(0, 480 * index, 855, 255));
    }

    QuestionList->setGeometry(Twips::Rect(840, 0, 615, 315));
    QuestionList->setAccessibleName(Captions[0]->text());
    Captions[0]->setBuddy(QuestionList);
    AddButton->setGeometry(Twips::Rect(1440, 0, 1215, 375));
    DeleteButton->setGeometry(Twips::Rect(2640, 0, 1575, 375));

    const std::array<QLineEdit *, 5> boxes = TextBoxes();
    for (int index = 0; index < 5; ++index) {
        QLineEdit *const box = boxes[index];
        box->setGeometry(Twips::Rect(840, 480 * (index + 1), 3015, 285));
        // A text may be as long as the bank can hold; cutting it here would change the bank
        // merely by showing it.
        box->setMaxLength(std::numeric_limits<int>::max());
        box->setAccessibleName(Captions[index + 1]->text());
        Captions[index + 1]->setBuddy(box);
    }
    for (int index = 0; index < 4; ++index) {
        QRadioButton *const button = CorrectAnswerButtons[index];
        button->setText(QStringLiteral("Option1"));
        button->setGeometry(Twips::Rect(3960, 480 * (index + 2), 255, 255));
        button->setAccessibleName(QStringLiteral("Answer %1 is correct").arg(index + 1));
    }
}

void EditorWindow::ArrangeTabOrder()
{
    QWidget *previous = AddButton;
    const auto follow = [&previous](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (QLineEdit *const box : TextBoxes()) {
        follow(box);
    }
    for (QRadioButton *const button : CorrectAnswerButtons) {
        follow(button);
    }
    follow(QuestionList);
    follow(DeleteButton);
}

void EditorWindow::ConnectSignals()
{
    connect(QuestionList, &QComboBox::currentIndexChanged, this, &EditorWindow::ShowSelectedQuestion);
    connect(AddButton, &QPushButton::clicked, this, &EditorWindow::AppendEmptyQuestion);
    connect(DeleteButton, &QPushButton::clicked, this, &EditorWindow::RemoveLastQuestion);
    const std::array<QLineEdit *, 5> boxes = TextBoxes();
    for (int field = 0; field < 5; ++field) {
        connect(boxes[field], &QLineEdit::textChanged, this, [this, field] { StoreText(field); });
    }
    // Checking a button, by the user or by code, toggles it on exactly once; clearing one toggles
    // it off, which chooses nothing.
    for (int index = 0; index < 4; ++index) {
        connect(CorrectAnswerButtons[index], &QRadioButton::toggled, this, [this, index](bool checked) {
            if (checked) {
                StoreCorrectAnswer(index);
            }
        });
    }
}

void EditorWindow::Load()
{
    // Taken before reading: a save in between then makes closing ask, rather than go unnoticed.
    LoadedStamp = ExamData::StampOf(DataFolder, ExamData::QuestionBankFile::FileName);
    try {
        Questions = ExamData::QuestionBankFile::LoadQuestionBank(DataFolder);
    } catch (const ExamData::DataFileError &error) {
        BankLoaded = false;
        Messenger.Inform(LoadFailedText(error));
    } catch (const std::bad_alloc &) {
        BankLoaded = false;
        Messenger.Inform(LoadFailedText(ExamData::OutOfMemoryError(DataFolder, ExamData::QuestionBankFile::FileName)));
    }
    AppendEntries(Questions.Count());
    if (!Questions.Empty()) {
        QuestionList->setCurrentIndex(0);
    }
    UpdateEnabled();
}

void EditorWindow::ShowSelectedQuestion()
{
    const int position = CurrentQuestion();
    if (position < 0) {
        return;
    }
    UpdateEnabled();
    // Each text set here is stored again through its box's change, so the question is read once
    // first.
    const ExamData::QuestionRecord question = Questions.At(position);
    for (int index = 0; index < 4; ++index) {
        AnswerBoxes[index]->setText(QString::fromStdString(question.AnswerText[index]));
        ClearCorrectAnswer(index);
    }
    CheckCorrectAnswer(question.CorrectAnswer);
    QuestionBox->setText(QString::fromStdString(question.QuestionText));
}

void EditorWindow::StoreText(int field)
{
    QLineEdit *const box = TextBoxes()[field];
    TextMarks::Show(*box, TextMarks::Problems(field, box->text()));
    const int position = CurrentQuestion();
    if (position < 0) {
        return;
    }
    ExamData::QuestionRecord question = Questions.At(position);
    std::string text = box->text().toStdString();
    std::string &stored = field == 0 ? question.QuestionText : question.AnswerText[field - 1];
    if (stored == text) {
        return;
    }
    stored = std::move(text);
    Questions.Set(position, std::move(question));
}

void EditorWindow::StoreCorrectAnswer(int index)
{
    const int position = CurrentQuestion();
    if (position < 0) {
        return;
    }
    ExamData::QuestionRecord question = Questions.At(position);
    if (question.CorrectAnswer != index) {
        question.CorrectAnswer = static_cast<std::uint8_t>(index);
        Questions.Set(position, std::move(question));
    }
}

void EditorWindow::AppendEmptyQuestion()
{
    if (!CanAppend(1)) {
        return;
    }
    Questions.Append({});
    AppendEntries(1);
    // Selecting the new entry shows it, as a selection by the user does, and enables the boxes.
    QuestionList->setCurrentIndex(Questions.Count() - 1);
}

bool EditorWindow::CanAppend(std::size_t count) const
{
    return BankLoaded
        && static_cast<std::size_t>(Questions.Count()) + count <= static_cast<std::size_t>(ExamData::MaxQuestionCount);
}

void EditorWindow::AppendQuestions(const std::vector<ExamData::QuestionRecord> &questions)
{
    if (questions.empty() || !CanAppend(questions.size())) {
        return;
    }
    const int first = Questions.Count();
    for (const ExamData::QuestionRecord &question : questions)
        Questions.Append(question);
    AppendEntries(Questions.Count() - first);
    QuestionList->setCurrentIndex(first);
}

void EditorWindow::RemoveLastQuestion()
{
    if (Questions.Empty()) {
        return;
    }
    Questions.RemoveLast();
    RemoveLastEntry();
    UpdateEnabled();
}

// Whether the window may close: it saves the bank first, unless the user keeps the window open
// to correct texts or to try again after a failed save.
bool EditorWindow::FinishEditing()
{
    return !BankLoaded || !ReplacingConfirmed() || (MaySaveSubstitutes() && SavedOrGivenUp());
}

// A bank that another window or program saved after this one loaded is replaced only when the
// user says so; a bank that has gone meanwhile holds nobody's edits.
bool EditorWindow::ReplacingConfirmed()
{
    const ExamData::FileStamp now = ExamData::StampOf(DataFolder, ExamData::QuestionBankFile::FileName);
    if (!now.Present || now == LoadedStamp) {
        return true;
    }
    return Messenger.Ask(ChangedOnDiskText(DataFolder));
}

bool EditorWindow::SavedOrGivenUp()
{
    try {
        ExamData::QuestionBankFile::SaveQuestionBank(DataFolder, Questions);
        return true;
    } catch (const ExamData::DataFileError &error) {
        return !Messenger.Ask(SaveFailedText(error));
    } catch (const std::bad_alloc &) {
        return !Messenger.Ask(
            SaveFailedText(ExamData::OutOfMemoryError(DataFolder, ExamData::QuestionBankFile::FileName)));
    }
}

// Characters that questions.dat cannot keep are saved as "?" (control characters are left out);
// the author is asked first, and may keep the window open to type them another way. Only edited
// and added questions can hold such characters: every other one is saved as the bytes it was
// read from.
bool EditorWindow::MaySaveSubstitutes()
{
    QString unkept;
    QStringList numbers;
    std::vector<int> substituted;
    for (const int position : Questions.ChangedPositions()) {
        const QString characters = TextMarks::UnkeptCharacters(Questions.At(position));
        if (characters.isEmpty())
            continue;
        unkept += characters;
        numbers << QString::number(position + 1);
        substituted.push_back(position);
    }
    if (numbers.isEmpty())
        return true;
    const QString which = numbers.size() == 1 ? QStringLiteral("Question %1 holds").arg(numbers.front())
                                              : QStringLiteral("Questions %1 hold").arg(NumberList(numbers));
    const QString question =
        QStringLiteral("%1 characters that the question bank cannot keep: %2.\n\nSaved now, they become "
                       "\"?\", and control characters are left out. Save the questions so?")
            .arg(which, StorableText::CharacterList(StorableText::UnkeptCharacters(unkept)));
    if (!Messenger.Ask(question))
        return false;
    for (const int position : substituted) {
        ExamData::QuestionRecord record = Questions.At(position);
        TextMarks::KeepOnlyStorable(record);
        Questions.Set(position, std::move(record));
    }
    return true;
}

int EditorWindow::CurrentQuestion() const
{
    const int position = QuestionList->currentIndex();
    if (position < 0 || position >= Questions.Count()) {
        return -1;
    }
    return position;
}

// Adding entries raises nothing and keeps the selection as it was; only an empty list would
// otherwise select its first new entry by itself.
void EditorWindow::AppendEntries(int count)
{
    const QSignalBlocker blocker(QuestionList);
    const int selected = QuestionList->currentIndex();
    QuestionNumbers->AppendRows(count);
    QuestionList->setCurrentIndex(selected);
}

// Removing an entry raises nothing; removing the selected one leaves no selection instead of
// moving it to the entry before.
void EditorWindow::RemoveLastEntry()
{
    const QSignalBlocker blocker(QuestionList);
    const int last = QuestionList->count() - 1;
    const int selected = QuestionList->currentIndex();
    QuestionNumbers->RemoveLastRow();
    QuestionList->setCurrentIndex(selected == last ? -1 : selected);
}

// The checked button of a group cannot be cleared while it is exclusive.
void EditorWindow::ClearCorrectAnswer(int index)
{
    QRadioButton *const button = CorrectAnswerButtons[index];
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(true);
}

// A CorrectAnswer outside 0..3 comes only from a damaged file; it leaves every button clear.
void EditorWindow::CheckCorrectAnswer(int index)
{
    if (index >= 0 && index < static_cast<int>(CorrectAnswerButtons.size())) {
        CorrectAnswerButtons[index]->setChecked(true);
    }
}

// The boxes and buttons take edits only while a question is current; disabled, they keep
// showing what they showed.
void EditorWindow::UpdateEnabled()
{
    const bool questionCurrent = CurrentQuestion() >= 0;
    for (QLineEdit *const box : TextBoxes()) {
        box->setEnabled(questionCurrent);
    }
    for (QRadioButton *const button : CorrectAnswerButtons) {
        button->setEnabled(questionCurrent);
    }
    AddButton->setEnabled(CanAppend(1));
}
