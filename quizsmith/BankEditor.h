#pragma once

#include "FileStamp.h"
#include "QuestionBank.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class Messages;

// The question editor's rules without a window: the whole bank held from opening to closing,
// every edit stored in it, and the save when the editor closes, with what it asks the author
// first. A window shows the bank and forwards the author's edits.
class BankEditor {
public:
    explicit BankEditor(std::string dataFolder);

    // Reads questions.dat; the message to show when it could not be read, else nothing. A bank
    // that could not be read is never replaced, so that it can still be recovered.
    std::optional<QString> load();

    // The bank as it stands, with every edit.
    const ExamData::QuestionBank &bank() const { return m_questions; }
    // Whether `count` more questions can be added: the bank was read and stays within its size.
    bool canAppend(std::size_t count) const;
    // Adds the questions at the end; false, adding none, when they do not all fit.
    bool append(const std::vector<ExamData::QuestionRecord> &questions);
    // Does nothing on an empty bank.
    void removeLast();
    // Text field 0 is the question, field k the k-th answer. A text or answer that stays as it
    // was leaves the question unchanged, so that it is saved as the bytes it was read from.
    void setText(int position, int field, std::string text);
    void setCorrectAnswer(int position, int index);

    // Whether the editor may close: it saves the bank first, unless the author keeps it open to
    // correct texts or to try again after a failed save. Asks through `messages`: whether to
    // replace a bank saved by somebody else meanwhile, whether to save characters the bank
    // cannot keep as "?", whether to keep the window open after a failed save.
    bool finish(Messages &messages);

private:
    bool replacingConfirmed(Messages &messages) const;
    bool maySaveSubstitutes(Messages &messages);
    bool savedOrGivenUp(Messages &messages) const;

    const std::string m_dataFolder;
    ExamData::QuestionBank m_questions;
    // False when questions.dat could not be read on opening.
    bool m_bankLoaded = true;
    // questions.dat as it was when the bank was loaded, to see whether somebody saved it since.
    ExamData::FileStamp m_loadedStamp;
};
