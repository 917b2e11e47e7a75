/*
 * Turns the bytes of a question bank into QuestionRecord values and back. Reading has two stages:
 * indexQuestionBank walks the questions once and notes their offsets, then decodeQuestion takes
 * the bytes between two neighbouring offsets. The walk uses questionAt, which only classifies what
 * is in hand, and turns to skipQuestion when a question is damaged or cut short, to get an error
 * that names the field. For writing, checkQuestionCount tests the count and appendQuestion adds
 * one question at a time; neither writes the count itself.
 */
#include "QuestionBankFormat.h"

#include "Bytes.h"
#include "CodePageDetail.h"
#include "DataFileError.h"

#include <algorithm>

namespace ExamData::Detail {

namespace {

constexpr std::size_t CountSize = 2;
constexpr std::size_t MaxTextBytes = MaxQuestionTextLength;
constexpr std::size_t TextCount = 5;
// Five two-byte lengths and the answer's byte: 2 * 5 + 1 = 11.
constexpr std::size_t EmptyRecordSize = 2 * TextCount + 1;

// Appends a text with its length in front; `index` is the question's, for the error.
void encodeText(std::string &bytes, const std::string &text, std::size_t index, const std::string &path)
{
    // The encoded length is known only after encoding, as a character may take more bytes in UTF-8
    // than in the code page. Two zero bytes hold its place until storeInt16 fills them in.
    const std::size_t lengthAt = bytes.size();
    appendInt16(bytes, 0);
    CodePage::Detail::appendEncoded(bytes, text, CodePage::Detail::ZeroCharacter::Keep);
    const std::size_t length = bytes.size() - lengthAt - 2;
    // Must come before the cast below: 32768 as a 16-bit number would be stored as -32768, which
    // takeText rejects.
    if (length > MaxTextBytes) {
        throw QuestionBankTooLargeError(path, "a text of question " + std::to_string(index + 1) + " takes "
                                                  + std::to_string(length) + " bytes, more than the "
                                                  + std::to_string(MaxTextBytes) + " the file can hold");
    }
    storeInt16(bytes, lengthAt, static_cast<std::int16_t>(length));
}

std::string_view takeText(ByteReader &reader)
{
    // Taken before the length is read, so that an error points at the length field and not behind
    // it.
    const std::size_t at = reader.offset();
    const std::int16_t length = reader.int16();
    // Tested before the cast, since -1 as a std::size_t is a huge number and would be reported as
    // running past the end.
    if (length < 0)
        reader.fail(at, "a text of " + reader.item() + " has a negative length");
    if (static_cast<std::size_t>(length) > reader.left())
        reader.fail(at, "a text of " + reader.item() + " runs past the end of the file");
    return reader.take(static_cast<std::size_t>(length));
}

// How the question at an offset lies in the bytes in hand.
enum class Fit {
    Whole,         // whole and well formed
    RunsPast,      // running past the bytes in hand, where the file may go on
    NotWellFormed, // damage within the bytes in hand
};

struct QuestionInHand {
    Fit fit = Fit::RunsPast;
    // Means something only when `fit` is Whole.
    std::uint64_t end = 0; // where a whole question ends
};

// The question at `at`, found as the format says: five texts with their lengths in front, then
// the correct answer's byte. Damage is left to skipQuestion, which accepts exactly what this
// accepts and names the field that does not fit.
QuestionInHand questionAt(std::string_view bytes, std::uint64_t at)
{
    auto next = static_cast<std::size_t>(at);
    for (std::size_t text = 0; text < TextCount; ++text) {
        // `at` must not lie beyond the bytes. `next` then moves only over bytes found to be there,
        // so this subtraction cannot wrap around.
        if (bytes.size() - next < 2)
            return {Fit::RunsPast};
        const std::int16_t length = loadInt16(bytes.data() + next);
        if (length < 0)
            return {Fit::NotWellFormed};
        next += 2;
        if (bytes.size() - next < static_cast<std::size_t>(length))
            return {Fit::RunsPast};
        next += static_cast<std::size_t>(length);
    }
    // The texts fit but the answer's byte is still to come. Five empty texts from offset 2 lead to
    // 12: with 12 bytes in hand the question runs past, with 13 it is whole and ends at 13.
    if (next == bytes.size())
        return {Fit::RunsPast};
    return {Fit::Whole, next + 1};
}

// Reads one question from `at` on with every check; returns where it ends.
std::uint64_t skipQuestion(std::string_view bytes, std::uint64_t at, std::size_t index,
                           const std::string &path)
{
    ByteReader reader(bytes, static_cast<std::size_t>(at), path, "question");
    reader.setItem(index);
    for (std::size_t text = 0; text < TextCount; ++text)
        takeText(reader);
    reader.byte();
    return reader.offset();
}

} // namespace

std::vector<std::uint64_t> indexQuestionBank(const BytesUpTo &bytesUpTo, const std::string &path)
{
    std::string_view bytes = bytesUpTo(CountSize);
    const std::int16_t count = decodeCount(bytes, path, "question count");
    std::vector<std::uint64_t> starts;
    starts.reserve(static_cast<std::size_t>(count) + 1);
    std::uint64_t offset = CountSize;
    for (std::int16_t index = 0; index < count; ++index) {
        QuestionInHand question = questionAt(bytes, offset);
        while (question.fit == Fit::RunsPast) {
            // One byte more than in hand is the least that helps; `bytesUpTo` may give more. The
            // question is then examined again from its start, by offset, because the new view may
            // lie elsewhere in memory.
            const std::string_view more = bytesUpTo(bytes.size() + 1);
            // No growth means the file ends here, and the question stays cut short.
            if (more.size() == bytes.size())
                break;
            bytes = more;
            question = questionAt(bytes, offset);
        }
        starts.push_back(offset);
        if (question.fit == Fit::Whole) {
            offset = question.end;
            continue;
        }
        // Not a single byte of this question is there, so the count is what does not fit: with a
        // count of 3 and two whole questions, the file "ends after 2 of the 3".
        if (offset == bytes.size()) {
            throw DamagedFileError(path, bytes.size(),
                                   "the file ends after " + std::to_string(index) + " of the "
                                       + std::to_string(count) + " questions its count claims");
        }
        offset = skipQuestion(bytes, offset, static_cast<std::size_t>(index), path);
    }
    // The closing offset lets question i span starts[i] to starts[i + 1], the last one too. A
    // count of 0 gives just {2}.
    starts.push_back(offset);
    return starts;
}

std::vector<std::uint64_t> indexQuestionBank(std::string_view bytes, const std::string &path)
{
    // Everything is in hand already, so the requested end is ignored; a question that runs past
    // sees no growth and is reported as damage.
    return indexQuestionBank([bytes](std::uint64_t) { return bytes; }, path);
}

QuestionRecord decodeQuestion(std::string_view record, std::size_t index, const std::string &path)
{
    ByteReader reader(record, 0, path, "question");
    reader.setItem(index);
    QuestionRecord question;
    // The fields are taken in the order appendQuestion writes them.
    CodePage::Detail::appendUtf8(question.questionText, takeText(reader));
    for (std::string &answer : question.answerText)
        CodePage::Detail::appendUtf8(answer, takeText(reader));
    question.correctAnswer = reader.byte();
    return question;
}

void appendQuestion(std::string &bytes, const QuestionRecord &question, std::size_t index,
                    const std::string &path)
{
    encodeText(bytes, question.questionText, index, path);
    for (const std::string &answer : question.answerText)
        encodeText(bytes, answer, index, path);
    bytes += static_cast<char>(question.correctAnswer);
}

void checkQuestionCount(std::size_t count, const std::string &path)
{
    if (count > static_cast<std::size_t>(MaxQuestionCount)) {
        throw QuestionBankTooLargeError(path, "the bank has " + std::to_string(count)
                                                  + " questions, more than the "
                                                  + std::to_string(MaxQuestionCount) + " the file can hold");
    }
}

std::size_t encodedSizeAtMost(const QuestionRecord &question)
{
    // An upper bound got without encoding: a question of 10 bytes with four answers of 3 gives 11
    // + 10 + 12 = 33.
    std::size_t size = EmptyRecordSize + question.questionText.size();
    for (const std::string &answer : question.answerText)
        size += answer.size();
    return size;
}

} // namespace ExamData::Detail
