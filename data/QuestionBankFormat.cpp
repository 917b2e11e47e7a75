#include "QuestionBankFormat.h"

#include "Bytes.h"
#include "CodePage.h"
#include "CodePageDetail.h"
#include "DataFileError.h"

#include <algorithm>

namespace ExamData::Detail {

namespace {

constexpr std::size_t MaxTextBytes = 32767;
constexpr std::size_t TextCount = 5;
constexpr std::size_t EmptyRecordSize = 2 * TextCount + 1;

std::string EncodeText(const std::string &text)
{
    return CodePage::Detail::Encode(text, CodePage::Detail::ZeroCharacter::Keep);
}

std::string DecodeText(ByteReader &reader)
{
    const std::size_t at = reader.Offset();
    const std::int16_t length = reader.Int16();
    if (length < 0)
        reader.Fail(at, "a text of " + reader.Item() + " has a negative length");
    if (static_cast<std::size_t>(length) > reader.Left())
        reader.Fail(at, "a text of " + reader.Item() + " runs past the end of the file");
    return CodePage::ToUtf8(reader.Take(static_cast<std::size_t>(length)));
}

QuestionRecord DecodeQuestion(ByteReader &reader)
{
    QuestionRecord question;
    question.QuestionText = DecodeText(reader);
    for (std::string &answer : question.AnswerText)
        answer = DecodeText(reader);
    question.CorrectAnswer = reader.Byte();
    return question;
}

} // namespace

std::string EncodeQuestionBank(const std::vector<QuestionRecord> &bank, const std::string &path)
{
    if (bank.size() > static_cast<std::size_t>(MaxQuestionCount)) {
        throw QuestionBankTooLargeError(path, "the bank has " + std::to_string(bank.size())
                                                  + " questions, more than the "
                                                  + std::to_string(MaxQuestionCount) + " the file can hold");
    }
    ByteWriter writer;
    writer.Reserve(2 + bank.size() * EmptyRecordSize);
    writer.Int16(static_cast<std::int16_t>(bank.size()));
    for (std::size_t index = 0; index < bank.size(); ++index) {
        const QuestionRecord &question = bank[index];
        const auto writeText = [&](const std::string &text) {
            const std::string bytes = EncodeText(text);
            if (bytes.size() > MaxTextBytes) {
                throw QuestionBankTooLargeError(path, "a text of question " + std::to_string(index + 1) + " takes "
                                                          + std::to_string(bytes.size()) + " bytes, more than the "
                                                          + std::to_string(MaxTextBytes) + " the file can hold");
            }
            writer.Int16(static_cast<std::int16_t>(bytes.size()));
            writer.Append(bytes);
        };
        writeText(question.QuestionText);
        for (const std::string &answer : question.AnswerText)
            writeText(answer);
        writer.Byte(question.CorrectAnswer);
    }
    return writer.Take();
}

std::vector<QuestionRecord> DecodeQuestionBank(std::string_view bytes, const std::string &path)
{
    const std::int16_t count = DecodeCount(bytes, path, "question count");
    ByteReader reader(bytes, 2, path, "question");
    std::vector<QuestionRecord> bank;
    bank.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), reader.Left() / EmptyRecordSize));
    for (std::int16_t index = 0; index < count; ++index) {
        if (reader.Left() == 0) {
            reader.Fail(bytes.size(), "the file ends after " + std::to_string(index) + " of the "
                                          + std::to_string(count) + " questions its count claims");
        }
        reader.SetItem(static_cast<std::size_t>(index));
        bank.push_back(DecodeQuestion(reader));
    }
    return bank;
}

} // namespace ExamData::Detail
