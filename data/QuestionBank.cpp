/*
 * Keeps the questions of a file as their encoded bytes and decodes one only when it is asked for.
 * Changes lie over those bytes: replaced questions are held by position, and new ones follow the
 * file's. A lookup tries the held questions first and then the bytes. Saving encodes only the held
 * questions and passes the untouched stretches between them on as views of the file's bytes.
 */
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

QuestionBank::QuestionBank(std::vector<QuestionRecord> questions)
    : m_added(std::move(questions))
{
}

QuestionBank::QuestionBank(std::initializer_list<QuestionRecord> questions)
    : QuestionBank(std::vector<QuestionRecord>(questions))
{
}

QuestionBank QuestionBank::fromIndexedBytes(std::string bytes, std::vector<std::uint64_t> starts)
{
    // The last start is where the last question ends, so `starts` must not be empty; what follows
    // that offset is dropped.
    bytes.resize(static_cast<std::size_t>(starts.back()));
    bytes.shrink_to_fit();
    auto storage = std::make_shared<const std::string>(std::move(bytes));
    // The view is taken once the string is at its final place behind the shared pointer; moving a
    // short string would leave an earlier view dangling.
    const std::string_view view = *storage;
    return fromIndexedBytes(std::move(storage), view, std::move(starts));
}

QuestionBank QuestionBank::fromIndexedBytes(std::shared_ptr<const void> storage, std::string_view bytes,
                                            std::vector<std::uint64_t> starts)
{
    QuestionBank bank;
    bank.m_storage = std::move(storage);
    bank.m_bytes = bytes.substr(0, starts.back());
    bank.m_starts = std::move(starts);
    // There is one start more than there are questions: {2, 40, 95} stands for two, at bytes 2 to
    // 39 and 40 to 94.
    bank.m_fromFile = static_cast<int>(bank.m_starts.size() - 1);
    return bank;
}

// Null means that the question exists only as file bytes. The position must be below count(); it
// is not checked here.
const QuestionRecord *QuestionBank::heldQuestion(int position) const
{
    if (position >= m_fromFile)
        return &m_added[static_cast<std::size_t>(position - m_fromFile)];
    const auto edited = m_edited.find(position);
    return edited == m_edited.end() ? nullptr : &edited->second;
}

QuestionRecord QuestionBank::at(int position) const
{
    if (const QuestionRecord *const held = heldQuestion(position))
        return *held;
    const auto index = static_cast<std::size_t>(position);
    const std::string_view record = m_bytes.substr(m_starts[index], m_starts[index + 1] - m_starts[index]);
    return Detail::decodeQuestion(record, index, NoPath);
}

std::uint8_t QuestionBank::correctAnswerAt(int position) const
{
    if (const QuestionRecord *const held = heldQuestion(position))
        return held->correctAnswer;
    // The byte that ends the question.
    return static_cast<std::uint8_t>(m_bytes[m_starts[static_cast<std::size_t>(position) + 1] - 1]);
}

void QuestionBank::set(int position, QuestionRecord question)
{
    // The file's bytes stay as they are; a second edit of the same position replaces the first.
    if (position >= m_fromFile)
        m_added[static_cast<std::size_t>(position - m_fromFile)] = std::move(question);
    else
        m_edited.insert_or_assign(position, std::move(question));
}

void QuestionBank::append(QuestionRecord question)
{
    m_added.push_back(std::move(question));
}

void QuestionBank::removeLast()
{
    if (!m_added.empty()) {
        m_added.pop_back();
    } else if (m_fromFile > 0) {
        // The bytes stay in place and only the number of file questions in use shrinks. The edit
        // must go too, or changedPositions() would still list the removed position.
        --m_fromFile;
        m_edited.erase(m_fromFile);
    }
}

// The runs are kept as offsets because m_encoded may move while it grows; the views made here hold
// only while the encoded text and the file's bytes stay unchanged.
std::vector<std::string_view> EncodedQuestionBank::pieces() const
{
    std::vector<std::string_view> pieces;
    pieces.reserve(m_runs.size());
    for (const Piece &run : m_runs)
        pieces.push_back((run.fromFile ? m_fileBytes : std::string_view(m_encoded))
                             .substr(run.begin, run.end - run.begin));
    return pieces;
}

// Joins what was encoded from `begin` on to the piece before when that one is encoded too.
void EncodedQuestionBank::addEncoded(std::size_t begin)
{
    if (!m_runs.empty() && !m_runs.back().fromFile && m_runs.back().end == begin)
        m_runs.back().end = m_encoded.size();
    else
        m_runs.push_back({false, begin, m_encoded.size()});
}

// With five questions from the file, position 2 edited and one appended, the pieces are the
// encoded count, file questions 0 and 1, encoded question 2, file questions 3 and 4, and encoded
// question 5.
EncodedQuestionBank QuestionBank::encodeInPieces(const std::string &path) const
{
    const int questionCount = count();
    Detail::checkQuestionCount(static_cast<std::size_t>(questionCount), path);
    EncodedQuestionBank encoded;
    encoded.m_fileBytes = m_bytes;
    // Two bytes for the count, then an upper bound for each held question, so that one reservation
    // serves all the appends.
    std::size_t size = 2;
    for (const auto &[position, question] : m_edited)
        size += Detail::encodedSizeAtMost(question);
    for (const QuestionRecord &question : m_added)
        size += Detail::encodedSizeAtMost(question);
    encoded.m_encoded.reserve(size);
    Detail::appendInt16(encoded.m_encoded, static_cast<std::int16_t>(questionCount));
    encoded.addEncoded(0);

    const auto encode = [&](const QuestionRecord &question, int position) {
        const std::size_t begin = encoded.m_encoded.size();
        Detail::appendQuestion(encoded.m_encoded, question, static_cast<std::size_t>(position), path);
        encoded.addEncoded(begin);
    };
    // The file's questions between edited ones are written from its bytes as runs.
    int position = 0;
    for (auto edited = m_edited.begin(); position < m_fromFile;) {
        // The edits must come in ascending order of position; after the last one the run reaches
        // to the end of the file's questions.
        const int runEnd = edited == m_edited.end() ? m_fromFile : edited->first;
        if (position < runEnd) {
            encoded.m_runs.push_back({true, m_starts[static_cast<std::size_t>(position)],
                                      m_starts[static_cast<std::size_t>(runEnd)]});
            position = runEnd;
            continue;
        }
        encode(edited->second, position);
        ++edited;
        ++position;
    }
    for (const QuestionRecord &question : m_added)
        encode(question, position++);
    return encoded;
}

// Ascending, as edits lie below m_fromFile and every appended question counts as changed. An edit
// is listed even if it equals the file's question.
std::vector<int> QuestionBank::changedPositions() const
{
    std::vector<int> positions;
    positions.reserve(m_edited.size() + m_added.size());
    for (const auto &[position, question] : m_edited)
        positions.push_back(position);
    for (int position = m_fromFile; position < count(); ++position)
        positions.push_back(position);
    return positions;
}

std::vector<QuestionRecord> QuestionBank::questions() const
{
    std::vector<QuestionRecord> questions;
    questions.reserve(static_cast<std::size_t>(count()));
    for (int position = 0; position < count(); ++position)
        questions.push_back(at(position));
    return questions;
}

} // namespace ExamData
