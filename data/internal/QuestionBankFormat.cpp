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
constexpr std::size_t EmptyRecordSize = 2 * TextCount + 1;

// Appends a text with its length in front; `index` is the question's, for the error.
void EncodeText(std::string &bytes, const std::string &text, std::size_t index, const std::string &path)
{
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

std::string_view TakeText(ByteReader &reader)
{
    const std::size_t at = reader.Offset();
    const std::int16_t length = reader.Int16();
    if (length < 0)
        reader.Fail(at, "a text of " + reader.Item() + " has a negative length");
    if (static_cast<std::size_t>(length) > reader.Left())
        reader.Fail(at, "a text of " + reader.Item() + " runs past the end of the file");
    return reader.Take(static_cast<std::size_t>(length));
}

} // namespace

std::vector<std::uint64_t> IndexQuestionBank(std::string_view bytes, const std::string &path)
{
    const std::int16_t count = DecodeCount(bytes, path, "question count");
    ByteReader reader(bytes, CountSize, path, "question");
    std::vector<std::uint64_t> starts;
    starts.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), reader.Left() / EmptyRecordSize) + 1);
    for (std::int16_t index = 0; index < count; ++index) {
        if (reader.Left() == 0) {
            reader.Fail(bytes.size(), "the file ends after " + std::to_string(index) + " of the "
                                          + std::to_string(count) + " questions its count claims");
        }
        reader.SetItem(static_cast<std::size_t>(index));
        starts.push_back(reader.Offset());
        for (std::size_t text = 0; text < TextCount; ++text)
            TakeText(reader);
        reader.Byte();
    }
    starts.push_back(reader.Offset());
    return starts;
}

QuestionRecord DecodeQuestion(std::string_view record, std::size_t index, const std::string &path)
{
    ByteReader reader(record, 0, path, "question");
    reader.SetItem(index);
    QuestionRecord question;
    CodePage::Detail::AppendUtf8(question.QuestionText, TakeText(reader));
    for (std::string &answer : question.AnswerText)
        CodePage::Detail::AppendUtf8(answer, TakeText(reader));
    question.CorrectAnswer = reader.Byte();
    return question;
}

void AppendQuestion(std::string &bytes, const QuestionRecord &question, std::size_t index, const std::string &path)
{
    EncodeText(bytes, question.QuestionText, index, path);
    for (const std::string &answer : question.AnswerText)
        EncodeText(bytes, answer, index, path);
    bytes += static_cast<char>(question.CorrectAnswer);
}

void CheckQuestionCount(std::size_t count, const std::string &path)
{
    if (count > static_cast<std::size_t>(MaxQuestionCount)) {
        throw QuestionBankTooLargeError(path, "the bank has " + std::to_string(count)
                                                  + " questions, more than the "
                                                  + std::to_string(MaxQuestionCount) + " the file can hold");
    }
}

std::size_t EncodedSizeAtMost(const QuestionRecord &question)
{
    std::size_t size = EmptyRecordSize + question.QuestionText.size();
    for (const std::string &answer : question.AnswerText)
        size += answer.size();
    return size;
}

} // namespace ExamData::Detail
