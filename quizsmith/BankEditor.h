#pragma once

#include "DataFolderPath.h"
#include "FileStamp.h"
#include "Messages.h"
#include "QuestionBank.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The question editor's rules without a window: the whole bank held from opening to closing,
// every edit stored in it, and the save when the editor closes, with what it asks the author
// first. A window shows the bank and forwards the author's edits; the command line imports
// through it.
class BankEditor {
public:
    explicit BankEditor(ExamData::DataFolderPath dataFolder);

    // Reads questions.dat; the message to show when it could not be read, else nothing. A bank
    // that could not be read is never replaced, so that it can still be recovered.
    std::optional<QString> load();
    // Reads questions.dat for the command line. Throws DataFileError.
    void read();

    // The bank as it stands, with every edit.
    const ExamData::QuestionBank &bank() const { return m_questions; }
    // Whether `count` more questions can be added: the bank was read and stays within its size.
    bool canAppend(std::size_t count) const;
    // Adds the questions at the end; false, adding none, when they do not all fit.
    bool append(const std::vector<ExamData::QuestionRecord> &questions);
    // Why the `count` questions that an import found in `source` (its name, for the message)
    // cannot be added, as a clause for "Nothing was imported: ...": there are none, or the bank
    // has no room for all of them. Nothing when they can.
    std::optional<QString> importRefusal(std::size_t count, const QString &source) const;
    // Does nothing on an empty bank.
    void removeLast();
    // Text field 0 is the question, field k the k-th answer. A text or answer that stays as it
    // was leaves the question unchanged, so that it is saved as the bytes it was read from.
    void setText(int position, int field, std::string text);
    void setCorrectAnswer(int position, int index);

    // Replaces questions.dat with the bank as it stands. Throws DataFileError.
    void save();

    // Whether the editor may close: it saves the bank first, unless the author keeps it open to
    // correct texts or to try again after a failed save. Asks through `messages`: whether to
    // replace a bank saved by somebody else meanwhile (or to keep editing), whether to save
    // characters the bank cannot keep as "?", whether to keep the window open after a failed
    // save.
    bool finish(Messages &messages);

    // The save when the session ends and nobody can be asked; what came of it, one line each
    // (none when the bank was saved as it stands). Neither side is lost: a bank saved by
    // somebody else meanwhile is kept; characters the bank cannot keep are saved as "?"; and
    // wherever the bank saved is not this editor's, its questions as they stand go to a
    // recovery file in GIFT, beside the bank or else in the home folder, which the lines name.
    QStringList finishUnattended();

private:
    bool savedByAnotherMeanwhile() const;
    Messages::Answer replacingAnswer(Messages &messages) const;
    std::vector<int> positionsWithUnkeptCharacters() const;
    bool maySaveSubstitutes(Messages &messages);
    void substitute(const std::vector<int> &positions);
    bool savedOrGivenUp(Messages &messages);
    QString writeRecovery() const;

    const ExamData::DataFolderPath m_dataFolder;
    ExamData::QuestionBank m_questions;
    // False when questions.dat could not be read on opening.
    bool m_bankLoaded = true;
    // questions.dat as it was when the bank was loaded or last saved here, to see whether
    // somebody saved it since.
    ExamData::FileStamp m_loadedStamp;
};
