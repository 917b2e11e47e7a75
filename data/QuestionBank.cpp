#include "QuestionBank.h"

#include "Bytes.h"
#include "QuestionBankFormat.h"

#include <algorithm>
#include <utility>

namespace ExamData {

namespace {

// Only errors of held questions can arise when a question is decoded, and none of the file's:
// its bytes were checked when the bank was indexed.
const std::string NoPath;

} // namespace

QuestionBank::QuestionBank(std::vector<QuestionRecord> questions) : added_(std::move(questions)) {}

QuestionBank::QuestionBank(std::initializer_list<QuestionRecord> questions)
    : QuestionBank(std::vector<QuestionRecord>(questions))
{
}

QuestionBank QuestionBank::FromBytes(std::string bytes, const std::string &path)
{
    QuestionBank bank;
    bank.starts_ = Detail::IndexQuestionBank(bytes, path);
    bank.bytes_ = std::move(bytes);
    bank.bytes_.resize(bank.starts_.back());
    bank.fromFile_ = static_cast<int>(bank.starts_.size() - 1);
    return bank;
}

const QuestionRecord *QuestionBank::HeldQuestion(int position) const
{
    if (position >= fromFile_)
        return &added_[static_cast<std::size_t>(position - fromFile_)];
    const auto edited = edited_.find(position);
    return edited == edited_.end() ? nullptr : &edited->second;
}

QuestionRecord QuestionBank::At(int position) const
{
    if (const QuestionRecord *const held = HeldQuestion(position))
        return *held;
    const auto index = static_cast<std::size_t>(position);
    const std::string_view record =
        std::string_view(bytes_).substr(starts_[index], starts_[index + 1] - starts_[index]);
    return Detail::DecodeQuestion(record, index, NoPath);
}

std::uint8_t QuestionBank::CorrectAnswerAt(int position) const
{
    if (const QuestionRecord *const held = HeldQuestion(position))
        return held->CorrectAnswer;
    // The byte that ends the question.
    return static_cast<std::uint8_t>(bytes_[starts_[static_cast<std::size_t>(position) + 1] - 1]);
}

void QuestionBank::Set(int position, QuestionRecord question)
{
    if (position >= fromFile_)
        added_[static_cast<std::size_t>(position - fromFile_)] = std::move(question);
    else
        edited_.insert_or_assign(position, std::move(question));
}

void QuestionBank::Append(QuestionRecord question)
{
    added_.push_back(std::move(question));
}

void QuestionBank::RemoveLast()
{
    if (!added_.empty()) {
        added_.pop_back();
    } else if (fromFile_ > 0) {
        --fromFile_;
        edited_.erase(fromFile_);
    }
}

std::vector<std::string_view> EncodedQuestionBank::Pieces() const
{
    std::vector<std::string_view> pieces;
    pieces.reserve(Runs.size());
    for (const Piece &run : Runs)
        pieces.push_back(std::string_view(run.FromFile ? *FileBytes : Encoded).substr(run.Begin, run.End - run.Begin));
    return pieces;
}

// Joins what was encoded from `begin` on to the piece before when that one is encoded too.
void EncodedQuestionBank::AddEncoded(std::size_t begin)
{
    if (!Runs.empty() && !Runs.back().FromFile && Runs.back().End == begin)
        Runs.back().End = Encoded.size();
    else
        Runs.push_back({false, begin, Encoded.size()});
}

std::string QuestionBank::Encode(const std::string &path) const
{
    const EncodedQuestionBank encoded = EncodeInPieces(path);
    std::string bytes;
    const std::vector<std::string_view> pieces = encoded.Pieces();
    std::size_t size = 0;
    for (const std::string_view piece : pieces)
        size += piece.size();
    bytes.reserve(size);
    for (const std::string_view piece : pieces)
        bytes += piece;
    return bytes;
}

EncodedQuestionBank QuestionBank::EncodeInPieces(const std::string &path) const
{
    const int questionCount = Count();
    Detail::CheckQuestionCount(static_cast<std::size_t>(questionCount), path);
    EncodedQuestionBank encoded;
    encoded.FileBytes = &bytes_;
    std::size_t size = 2;
    for (const auto &[position, question] : edited_)
        size += Detail::EncodedSizeAtMost(question);
    for (const QuestionRecord &question : added_)
        size += Detail::EncodedSizeAtMost(question);
    encoded.Encoded.reserve(size);
    Detail::AppendInt16(encoded.Encoded, static_cast<std::int16_t>(questionCount));
    encoded.AddEncoded(0);

    const auto encode = [&](const QuestionRecord &question, int position) {
        const std::size_t begin = encoded.Encoded.size();
        Detail::AppendQuestion(encoded.Encoded, question, static_cast<std::size_t>(position), path);
        encoded.AddEncoded(begin);
    };
    // The file's questions between edited ones are written from its bytes as runs.
    int position = 0;
    for (auto edited = edited_.begin(); position < fromFile_;) {
        const int runEnd = edited == edited_.end() ? fromFile_ : edited->first;
        if (position < runEnd) {
            encoded.Runs.push_back({true, starts_[static_cast<std::size_t>(position)],
                                    starts_[static_cast<std::size_t>(runEnd)]});
            position = runEnd;
            continue;
        }
        encode(edited->second, position);
        ++edited;
        ++position;
    }
    for (const QuestionRecord &question : added_)
        encode(question, position++);
    return encoded;
}

std::vector<int> QuestionBank::ChangedPositions() const
{
    std::vector<int> positions;
    positions.reserve(edited_.size() + added_.size());
    for (const auto &[position, question] : edited_)
        positions.push_back(position);
    for (int position = fromFile_; position < Count(); ++position)
        positions.push_back(position);
    return positions;
}

std::vector<QuestionRecord> QuestionBank::Questions() const
{
    std::vector<QuestionRecord> questions;
    questions.reserve(static_cast<std::size_t>(Count()));
    for (int position = 0; position < Count(); ++position)
        questions.push_back(At(position));
    return questions;
}

} // namespace ExamData
