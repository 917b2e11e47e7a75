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

QuestionBank::QuestionBank(std::vector<QuestionRecord> questions) : count_(static_cast<int>(questions.size()))
{
    for (int position = 0; position < count_; ++position)
        held_.emplace_hint(held_.end(), position, std::move(questions[static_cast<std::size_t>(position)]));
}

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
    bank.count_ = static_cast<int>(bank.starts_.size() - 1);
    return bank;
}

QuestionRecord QuestionBank::At(int position) const
{
    if (const auto held = held_.find(position); held != held_.end())
        return held->second;
    const auto index = static_cast<std::size_t>(position);
    const std::string_view record =
        std::string_view(bytes_).substr(starts_[index], starts_[index + 1] - starts_[index]);
    return Detail::DecodeQuestion(record, index, NoPath);
}

std::uint8_t QuestionBank::CorrectAnswerAt(int position) const
{
    if (const auto held = held_.find(position); held != held_.end())
        return held->second.CorrectAnswer;
    // The byte that ends the question.
    return static_cast<std::uint8_t>(bytes_[starts_[static_cast<std::size_t>(position) + 1] - 1]);
}

void QuestionBank::Set(int position, QuestionRecord question)
{
    held_.insert_or_assign(position, std::move(question));
}

void QuestionBank::Append(QuestionRecord question)
{
    held_.insert_or_assign(count_, std::move(question));
    ++count_;
}

void QuestionBank::RemoveLast()
{
    if (count_ == 0)
        return;
    --count_;
    held_.erase(count_);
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
    Detail::CheckQuestionCount(static_cast<std::size_t>(count_), path);
    EncodedQuestionBank encoded;
    encoded.FileBytes = &bytes_;
    std::size_t size = 2;
    for (const auto &[position, question] : held_)
        size += Detail::EncodedSizeAtMost(question);
    encoded.Encoded.reserve(size);
    Detail::AppendInt16(encoded.Encoded, static_cast<std::int16_t>(count_));
    encoded.AddEncoded(0);
    // Questions of the file up to the first held one, and the runs between held ones, are
    // written from the file's bytes.
    const int fromFile = static_cast<int>(starts_.empty() ? 0 : starts_.size() - 1);
    int position = 0;
    for (auto held = held_.begin(); position < count_;) {
        const int runEnd = std::min({held == held_.end() ? count_ : held->first, fromFile, count_});
        if (position < runEnd) {
            encoded.Runs.push_back({true, starts_[static_cast<std::size_t>(position)],
                                    starts_[static_cast<std::size_t>(runEnd)]});
            position = runEnd;
            continue;
        }
        const std::size_t begin = encoded.Encoded.size();
        Detail::AppendQuestion(encoded.Encoded, held->second, static_cast<std::size_t>(position), path);
        encoded.AddEncoded(begin);
        ++held;
        ++position;
    }
    return encoded;
}

std::vector<int> QuestionBank::ChangedPositions() const
{
    std::vector<int> positions;
    positions.reserve(held_.size());
    for (const auto &[position, question] : held_)
        positions.push_back(position);
    return positions;
}

std::vector<QuestionRecord> QuestionBank::Questions() const
{
    std::vector<QuestionRecord> questions;
    questions.reserve(static_cast<std::size_t>(count_));
    for (int position = 0; position < count_; ++position)
        questions.push_back(At(position));
    return questions;
}

} // namespace ExamData
