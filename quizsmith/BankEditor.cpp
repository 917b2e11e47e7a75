/*
 * Holds a question bank in memory from loading to closing, applies edits to it, and decides at
 * closing whether it replaces the file. Loading keeps a stamp of the file, and closing compares it
 * with the present one to notice a save made elsewhere. Closing with an author present asks at
 * each doubtful point; the unattended way asks nothing, returns lines that tell what happened, and
 * writes a recovery file where edits would otherwise be lost. After a failed load, adding is
 * refused and both ways of closing leave the file alone.
 */
#include "BankEditor.h"

#include "BankText.h"
#include "CappedList.h"
#include "Failures.h"
#include "GiftText.h"
#include "QuestionBankFile.h"
#include "StorableText.h"
#include "UserFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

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

QString changedOnDiskText(const ExamData::DataFolderPath &folder)
{
    return QStringLiteral("The question bank in %1 has been saved by another window or program since "
                          "this window opened it. Replace it with the questions of this window? If you "
                          "answer No, the bank saved by the other stays as it is, this window closes "
                          "without saving, and the changes made in it are lost. Cancel keeps this "
                          "window open with its changes.")
        .arg(folderText(folder));
}

// "Question 3 holds", "Questions 2, 5 and 7 hold".
QString whichQuestionsHold(const std::vector<int> &positions)
{
    QStringList numbers;
    for (const int position : positions)
        numbers << QString::number(position + 1);
    // Positions count from 0 and the numbers told from 1, so a single position 2 gives "Question 3
    // holds". Both callers make sure that there is at least one position.
    if (numbers.size() == 1)
        return QStringLiteral("Question %1 holds").arg(numbers.front());
    return QStringLiteral("Questions %1 hold")
        .arg(cappedList(numbers, 10, QStringLiteral(", "), QStringLiteral(" and %1 more")));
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

BankEditor::BankEditor(ExamData::DataFolderPath dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

std::optional<QString> BankEditor::load()
{
    std::optional<QString> failure;
    // False here blocks canAppend() and makes finish() and finishUnattended() return without
    // saving. A caller that uses read() directly does not set this flag and has to go by the
    // exception instead.
    m_bankLoaded = callDataFile(
        m_dataFolder, ExamData::QuestionBankFile::FileName, [this] { read(); },
        [&failure](const ExamData::DataFileError &error) { failure = loadFailedText(error); });
    return failure;
}

void BankEditor::read()
{
    // Taken before reading: a save in between then makes closing ask, rather than go unnoticed.
    m_loadedStamp = ExamData::stampOf(m_dataFolder, ExamData::QuestionBankFile::FileName);
    m_questions = ExamData::QuestionBankFile::loadQuestionBank(m_dataFolder);
}

bool BankEditor::canAppend(std::size_t count) const
{
    return m_bankLoaded && m_questions.hasRoomFor(count);
}

bool BankEditor::append(const std::vector<ExamData::QuestionRecord> &questions)
{
    // Room is checked for the whole batch before the first question is added, so a batch of 5 with
    // room for 3 adds none.
    if (!canAppend(questions.size()))
        return false;
    for (const ExamData::QuestionRecord &question : questions)
        m_questions.append(question);
    return true;
}

std::optional<QString> BankEditor::importRefusal(std::size_t count, const QString &source) const
{
    if (count == 0)
        return QStringLiteral("%1 holds no question the bank can hold").arg(source);
    // Told before the room is looked at: after a failed load the bank in memory is not the one in
    // the file, so its free room says nothing.
    if (!m_bankLoaded)
        return QStringLiteral("the bank could not be read on opening, and takes no question");
    if (!m_questions.hasRoomFor(count))
        return QStringLiteral("the bank of %1 cannot take %2 more; it holds at most %3")
            .arg(QString::fromStdString(
                BankText::counted(static_cast<std::size_t>(m_questions.count()), "question")))
            .arg(count)
            .arg(ExamData::MaxQuestionCount);
    return std::nullopt;
}

void BankEditor::removeLast()
{
    m_questions.removeLast();
}

void BankEditor::setText(int position, int field, std::string text)
{
    ExamData::QuestionRecord question = m_questions.at(position);
    // Field k above 0 is answerText[k - 1], so field 3 changes answerText[2].
    std::string &stored = field == 0 ? question.questionText : question.answerText[field - 1];
    // Showing a question in the window sends its texts back here. Leaving early keeps a question
    // that was only looked at from going through set().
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
    // The cast does not check the range: 256 would be stored as 0, so the caller must pass a valid
    // answer index.
    question.correctAnswer = static_cast<std::uint8_t>(index);
    m_questions.set(position, std::move(question));
}

void BankEditor::save()
{
    ExamData::QuestionBankFile::saveQuestionBank(m_dataFolder, m_questions);
    // Taken again after writing, or the next check would mistake this save for somebody else's. If
    // saving throws, the old stamp stays.
    m_loadedStamp = ExamData::stampOf(m_dataFolder, ExamData::QuestionBankFile::FileName);
}

bool BankEditor::finish(Messages &messages)
{
    if (!m_bankLoaded)
        return true;
    switch (replacingAnswer(messages)) {
    case Messages::Answer::Yes:
        // The order matters: substitutes are agreed to and applied before the save. If the author
        // refuses them, nothing is saved and the window stays open.
        return maySaveSubstitutes(messages) && savedOrGivenUp(messages);
    case Messages::Answer::No:
        return true;
    case Messages::Answer::Cancel:
        return false;
    }
    // Reached only by a value that no case names; the window then stays open with its edits.
    return false;
}

// A bank that has gone meanwhile holds nobody's edits.
bool BankEditor::savedByAnotherMeanwhile() const
{
    const ExamData::FileStamp now = ExamData::stampOf(m_dataFolder, ExamData::QuestionBankFile::FileName);
    return now.present && now != m_loadedStamp;
}

// A bank that another window or program saved after this one loaded is replaced only when the
// author says so.
Messages::Answer BankEditor::replacingAnswer(Messages &messages) const
{
    if (!savedByAnotherMeanwhile())
        return Messages::Answer::Yes;
    return messages.askOrCancel(changedOnDiskText(m_dataFolder));
}

bool BankEditor::savedOrGivenUp(Messages &messages)
{
    bool givenUp = false;
    const bool saved = callDataFile(
        m_dataFolder, ExamData::QuestionBankFile::FileName, [this] { save(); },
        [&](const ExamData::DataFileError &error) { givenUp = !messages.ask(saveFailedText(error)); });
    // A Yes in the dialog means keeping the window open, hence the negation above. A failed save
    // with Yes gives false, and with No gives true, so the window closes unsaved.
    return saved || givenUp;
}

// Only edited and added questions can hold characters that questions.dat cannot keep: every
// other one is saved as the bytes it was read from.
std::vector<int> BankEditor::positionsWithUnkeptCharacters() const
{
    std::vector<int> positions;
    for (const int position : m_questions.changedPositions()) {
        if (!unkeptCharacters(m_questions.at(position)).isEmpty())
            positions.push_back(position);
    }
    return positions;
}

// Characters that questions.dat cannot keep are saved as "?" (control characters are left out);
// the author is asked first, and may keep the window open to type them another way.
bool BankEditor::maySaveSubstitutes(Messages &messages)
{
    const std::vector<int> positions = positionsWithUnkeptCharacters();
    if (positions.empty())
        return true;
    QString unkept;
    for (const int position : positions)
        unkept += unkeptCharacters(m_questions.at(position));
    const QString question =
        QStringLiteral("%1 characters that the question bank cannot keep: %2.\n\nSaved now, they become "
                       "\"?\", and control characters are left out. Save the questions so?")
            .arg(whichQuestionsHold(positions),
                 StorableText::characterList(StorableText::unkeptCharacters(unkept)));
    if (!messages.ask(question))
        return false;
    // The bank in memory changes here, before the save is tried, and keeps the substitutes even if
    // that save fails.
    substitute(positions);
    return true;
}

void BankEditor::substitute(const std::vector<int> &positions)
{
    for (const int position : positions) {
        ExamData::QuestionRecord record = m_questions.at(position);
        keepOnlyStorable(record);
        m_questions.set(position, std::move(record));
    }
}

QStringList BankEditor::finishUnattended()
{
    if (!m_bankLoaded)
        return {};
    // With nobody to ask, the other's bank wins. This returns before any substitution, so the
    // recovery file holds the texts as typed.
    if (savedByAnotherMeanwhile())
        return {QStringLiteral("the question bank in %1 was saved by another window or program since this "
                               "window opened it, and stays as it is")
                    .arg(folderText(m_dataFolder)),
                writeRecovery()};
    QStringList told;
    const std::vector<int> positions = positionsWithUnkeptCharacters();
    // The recovery file keeps the texts as typed, so it is written before they are substituted.
    if (!positions.empty())
        told << QStringLiteral("%1 characters that the question bank cannot keep; they are saved as \"?\"")
                    .arg(whichQuestionsHold(positions))
             << writeRecovery();
    // Does nothing when there are no positions, and must come before the save, which writes the
    // bank as it stands.
    substitute(positions);
    callDataFile(
        m_dataFolder, ExamData::QuestionBankFile::FileName, [this] { save(); },
        [&](const ExamData::DataFileError &error) {
            told << errorReason(error);
            // With positions, the recovery file has already been written above. Writing it again
            // now would store the substituted texts instead of the typed ones.
            if (positions.empty())
                told << writeRecovery();
        });
    return told;
}

// Writes the questions as they stand to a recovery file, beside the bank or else in the home
// folder; the line that names it, or that says why none could be written.
QString BankEditor::writeRecovery() const
{
    // The process id keeps the names apart when two windows of separate processes end within the
    // same second.
    const QString name = QStringLiteral("unsaved-questions-%1-%2.gift")
                             .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(QCoreApplication::applicationPid());
    const QByteArray text = QByteArray::fromStdString(Gift::writeGift(m_questions.questions()));
    QString reason;
    // The first folder that takes the file ends the loop, so the home folder is tried only after
    // the bank's own has failed. If both fail, the reason told is the one from the home folder.
    for (const QString &folder : {folderText(m_dataFolder), QDir::homePath()}) {
        const QString path = QDir(folder).filePath(name);
        try {
            writeOutputFile(path, text, m_dataFolder);
            return QStringLiteral("this window's questions are written to %1, from where Quizsmith can "
                                  "import them")
                .arg(QDir::toNativeSeparators(path));
        } catch (const UserFileError &error) {
            reason = errorReason(error);
        }
    }
    return QStringLiteral("this window's questions could not be written to a recovery file either (%1), "
                          "and its changes are lost")
        .arg(reason);
}
