#include "BankEditor.h"

#include "CappedList.h"
#include "Failures.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "StorableText.h"

#include <QStringList>

#include <utility>

namespace {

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
        .arg(folderText(folder));
}

// `Record` is a QuestionRecord, const or not.
template <typename Record, typename Visit> void forEachText(Record &question, Visit visit)
{
    visit(question.questionText);
    for (auto &answer : question.answerText)
        visit(answer);
}

// The characters of the question's texts that questions.dat will not keep; empty when none.
QString unkeptCharacters(const ExamData::QuestionRecord &question)
{
    QString unkept;
    forEachText(question, [&unkept](const std::string &text) {
        if (!StorableText::isKept(text))
            unkept += StorableText::unkeptCharacters(QString::fromStdString(text));
    });
    return StorableText::unkeptCharacters(unkept);
}

// The question's texts as questions.dat keeps them.
void keepOnlyStorable(ExamData::QuestionRecord &question)
{
    forEachText(question, [](std::string &text) {
        if (!StorableText::isKept(text))
            text = StorableText::keptText(QString::fromStdString(text)).toStdString();
    });
}

} // namespace

BankEditor::BankEditor(std::string dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

std::optional<QString> BankEditor::load()
{
    // Taken before reading: a save in between then makes closing ask, rather than go unnoticed.
    m_loadedStamp = ExamData::stampOf(m_dataFolder, ExamData::QuestionBankFile::FileName);
    std::optional<QString> failure;
    m_bankLoaded = callDataFile(
        m_dataFolder, ExamData::QuestionBankFile::FileName,
        [this] { m_questions = ExamData::QuestionBankFile::loadQuestionBank(m_dataFolder); },
        [&failure](const ExamData::DataFileError &error) { failure = loadFailedText(error); });
    return failure;
}

bool BankEditor::canAppend(std::size_t count) const
{
    return m_bankLoaded && m_questions.hasRoomFor(count);
}

bool BankEditor::append(const std::vector<ExamData::QuestionRecord> &questions)
{
    if (!canAppend(questions.size()))
        return false;
    for (const ExamData::QuestionRecord &question : questions)
        m_questions.append(question);
    return true;
}

void BankEditor::removeLast()
{
    m_questions.removeLast();
}

void BankEditor::setText(int position, int field, std::string text)
{
    ExamData::QuestionRecord question = m_questions.at(position);
    std::string &stored = field == 0 ? question.questionText : question.answerText[field - 1];
    if (stored == text)
        return;
    stored = std::move(text);
    m_questions.set(position, std::move(question));
}

void BankEditor::setCorrectAnswer(int position, int index)
{
    ExamData::QuestionRecord question = m_questions.at(position);
    if (question.correctAnswer == index)
        return;
    question.correctAnswer = static_cast<std::uint8_t>(index);
    m_questions.set(position, std::move(question));
}

bool BankEditor::finish(Messages &messages)
{
    return !m_bankLoaded || !replacingConfirmed(messages)
           || (maySaveSubstitutes(messages) && savedOrGivenUp(messages));
}

// A bank that another window or program saved after this one loaded is replaced only when the
// author says so; a bank that has gone meanwhile holds nobody's edits.
bool BankEditor::replacingConfirmed(Messages &messages) const
{
    const ExamData::FileStamp now = ExamData::stampOf(m_dataFolder, ExamData::QuestionBankFile::FileName);
    if (!now.present || now == m_loadedStamp)
        return true;
    return messages.ask(changedOnDiskText(m_dataFolder));
}

bool BankEditor::savedOrGivenUp(Messages &messages) const
{
    bool givenUp = false;
    const bool saved = callDataFile(
        m_dataFolder, ExamData::QuestionBankFile::FileName,
        [this] { ExamData::QuestionBankFile::saveQuestionBank(m_dataFolder, m_questions); },
        [&](const ExamData::DataFileError &error) { givenUp = !messages.ask(saveFailedText(error)); });
    return saved || givenUp;
}

// Characters that questions.dat cannot keep are saved as "?" (control characters are left out);
// the author is asked first, and may keep the window open to type them another way. Only edited
// and added questions can hold such characters: every other one is saved as the bytes it was
// read from.
bool BankEditor::maySaveSubstitutes(Messages &messages)
{
    QString unkept;
    QStringList numbers;
    std::vector<int> substituted;
    for (const int position : m_questions.changedPositions()) {
        const QString characters = unkeptCharacters(m_questions.at(position));
        if (characters.isEmpty())
            continue;
        unkept += characters;
        numbers << QString::number(position + 1);
        substituted.push_back(position);
    }
    if (numbers.isEmpty())
        return true;
    const QString which =
        numbers.size() == 1
            ? QStringLiteral("Question %1 holds").arg(numbers.front())
            : QStringLiteral("Questions %1 hold")
                  .arg(cappedList(numbers, 10, QStringLiteral(", "), QStringLiteral(" and %1 more")));
    const QString question =
        QStringLiteral("%1 characters that the question bank cannot keep: %2.\n\nSaved now, they become "
                       "\"?\", and control characters are left out. Save the questions so?")
            .arg(which, StorableText::characterList(StorableText::unkeptCharacters(unkept)));
    if (!messages.ask(question))
        return false;
    for (const int position : substituted) {
        ExamData::QuestionRecord record = m_questions.at(position);
        keepOnlyStorable(record);
        m_questions.set(position, std::move(record));
    }
    return true;
}
