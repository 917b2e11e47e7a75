/*
 * Turns a list of questions into the bytes of the bank and back. The bytes are a 16-bit count,
 * then for each question its text, its answers in order, and one byte for the correct answer; each
 * text has its 16-bit length in front. Nothing separates or tags the fields, so encoding and
 * decoding must walk them in the same order, and a change to one needs the same change in the
 * other. Decoding passes one reader from field to field, and its offset is the only record of
 * where the next field starts.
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
// The least a question can take: five 2-byte lengths and the answer byte, 2 * 5 + 1 = 11 bytes.
constexpr std::size_t EmptyRecordSize = 2 * TextCount + 1;

// The exact size of the bank's bytes when every text is ASCII, and more than enough otherwise:
// a character never takes fewer bytes in UTF-8 than in the code page.
std::size_t EncodedSizeAtMost(const std::vector<QuestionRecord> &bank)
{
    // One question "Hi" with four one-letter answers gives 2 + 11 + 2 + 4 = 19.
    std::size_t size = CountSize + bank.size() * EmptyRecordSize;
    for (const QuestionRecord &question : bank) {
        size += question.QuestionText.size();
        for (const std::string &answer : question.AnswerText)
            size += answer.size();
    }
    return size;
}

// Appends a text with its length in front; `index` is the question's, for the error.
void EncodeText(std::string &bytes, const std::string &text, std::size_t index, const std::string &path)
{
    // The length is known only once the text is encoded, so a zero holds its place and is
    // overwritten at the end.
    const std::size_t lengthAt = bytes.size();
    AppendInt16(bytes, 0);
    CodePage::Detail::AppendEncoded(bytes, text, CodePage::Detail::ZeroCharacter::Keep);
    const std::size_t length = bytes.size() - lengthAt - 2;
    if (length > MaxTextBytes) {
        throw QuestionBankTooLargeError(path, "a text of question " + std::to_string(index + 1) + " takes "
                                                  + std::to_string(length) + " bytes, more than the "
                                                  + std::to_string(MaxTextBytes) + " the file can hold");
    }
    StoreInt16(bytes, lengthAt, static_cast<std::int16_t>(length));
}

void DecodeText(ByteReader &reader, std::string &text)
{
    const std::size_t at = reader.Offset();
    const std::int16_t length = reader.Int16();
    if (length < 0)
        reader.Fail(at, "a text of " + reader.Item() + " has a negative length");
    // Checked before the bytes are taken; the error points at the length field, not at the text
    // behind it.
    if (static_cast<std::size_t>(length) > reader.Left())
        reader.Fail(at, "a text of " + reader.Item() + " runs past the end of the file");
    CodePage::Detail::AppendUtf8(text, reader.Take(static_cast<std::size_t>(length)));
}

// Fills `question`, which is new.
void DecodeQuestion(ByteReader &reader, QuestionRecord &question)
{
    DecodeText(reader, question.QuestionText);
    for (std::string &answer : question.AnswerText)
        DecodeText(reader, answer);
    question.CorrectAnswer = reader.Byte();
}

} // namespace

std::string EncodeQuestionBank(const std::vector<QuestionRecord> &bank, const std::string &path)
{
    // Checked before the cast below, which would turn 32768 into a negative count.
    if (bank.size() > static_cast<std::size_t>(MaxQuestionCount)) {
        throw QuestionBankTooLargeError(path, "the bank has " + std::to_string(bank.size())
                                                  + " questions, more than the "
                                                  + std::to_string(MaxQuestionCount) + " the file can hold");
    }
    std::string bytes;
    bytes.reserve(EncodedSizeAtMost(bank));
    AppendInt16(bytes, static_cast<std::int16_t>(bank.size()));
    for (std::size_t index = 0; index < bank.size(); ++index) {
        const QuestionRecord &question = bank[index];
        EncodeText(bytes, question.QuestionText, index, path);
        for (const std::string &answer : question.AnswerText)
            EncodeText(bytes, answer, index, path);
        bytes += static_cast<char>(question.CorrectAnswer);
    }
    return bytes;
}

std::vector<QuestionRecord> DecodeQuestionBank(std::string_view bytes, const std::string &path)
{
    const std::int16_t count = DecodeCount(bytes, path, "question count");
    ByteReader reader(bytes, CountSize, path, "question");
    std::vector<QuestionRecord> bank;
    // A damaged count must not reserve memory the bytes cannot fill: a count of 30000 with 110
    // bytes left reserves 110 / 11 = 10 questions.
    bank.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), reader.Left() / EmptyRecordSize));
    for (std::int16_t index = 0; index < count; ++index) {
        // Catches bytes that end exactly between two questions; an end inside a text is caught in
        // DecodeText.
        if (reader.Left() == 0) {
            reader.Fail(bytes.size(), "the file ends after " + std::to_string(index) + " of the "
                                          + std::to_string(count) + " questions its count claims");
        }
        reader.SetItem(static_cast<std::size_t>(index));
        DecodeQuestion(reader, bank.emplace_back());
    }
    return bank;
}

} // namespace ExamData::Detail
