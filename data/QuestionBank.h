#pragma once

#include "QuestionRecord.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ExamData {

class QuestionBank;

// A bank's file bytes as pieces to be written one after the other: runs of the bytes the bank was
// read from, between them the count and the questions encoded again. Views into the bank, which
// must stay unchanged while they are used.
class EncodedQuestionBank {
public:
    std::vector<std::string_view> pieces() const;

private:
    friend class QuestionBank;
    struct Piece {
        bool fromFile = false; // a run of the bank's bytes, else of Encoded
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    void addEncoded(std::size_t begin);

    std::string_view m_fileBytes;
    std::string m_encoded;
    std::vector<Piece> m_runs;
};

// The question bank as a document over the bytes of questions.dat: the bytes as they were read
// (or the file mapped, never copied) and where each question starts in them. Copies of a bank
// share those bytes, which never change. A question's texts are decoded when it is asked for;
// a question that is set or appended is held beside the bytes, and only such questions are
// encoded again when the bank is written, so every other one keeps its bytes exactly.
class QuestionBank {
public:
    QuestionBank() = default;
    // A bank of these questions, none of them from a file.
    QuestionBank(std::vector<QuestionRecord> questions);
    QuestionBank(std::initializer_list<QuestionRecord> questions);

    // The bank held by `bytes`, which `storage` keeps (the file's mapping, or the bytes read);
    // `starts` are where its questions start and the last one ends, as the bytes were indexed.
    static QuestionBank fromIndexedBytes(std::shared_ptr<const void> storage, std::string_view bytes,
                                         std::vector<std::uint64_t> starts);
    // The same for bytes read into memory, which the bank keeps up to the end of its last question.
    static QuestionBank fromIndexedBytes(std::string bytes, std::vector<std::uint64_t> starts);

    int count() const { return m_fromFile + static_cast<int>(m_added.size()); }
    bool empty() const { return count() == 0; }
    // Whether `added` more questions keep the bank within MaxQuestionCount.
    bool hasRoomFor(std::size_t added) const
    {
        return added <= static_cast<std::size_t>(MaxQuestionCount - count());
    }

    // 0 <= position < count().
    QuestionRecord at(int position) const;
    std::uint8_t correctAnswerAt(int position) const;
    void set(int position, QuestionRecord question);
    void append(QuestionRecord question);
    // Does nothing on an empty bank.
    void removeLast();

    // The file's bytes for this bank, without a copy of the questions that are written as they
    // were read. Throws QuestionBankTooLargeError when the bank or a text of a held question does
    // not fit the format.
    EncodedQuestionBank encodeInPieces(const std::string &path) const;

    // The questions set or appended since the bank was read, in order: the only ones a save
    // encodes again.
    std::vector<int> changedPositions() const;

    // Every question, decoded.
    std::vector<QuestionRecord> questions() const;

    bool operator==(const QuestionBank &other) const { return questions() == other.questions(); }

private:
    // The question held for `position`, or nullptr when it is still the one of the file's bytes.
    const QuestionRecord *heldQuestion(int position) const;

    std::shared_ptr<const void> m_storage;
    // The file's bytes up to the end of its last question.
    std::string_view m_bytes;
    // Where each question of m_bytes starts, then where the last one ends.
    std::vector<std::uint64_t> m_starts;
    // The bank begins with this many questions of m_bytes (fewer than it holds once the last ones
    // are removed); those of them that were set are in m_edited.
    int m_fromFile = 0;
    std::map<int, QuestionRecord> m_edited;
    // The questions after those of the file, from position m_fromFile on.
    std::vector<QuestionRecord> m_added;
};

} // namespace ExamData
