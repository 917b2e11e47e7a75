/*
 * Finds, decodes and removes records inside one buffer of file bytes. Only the offset of each
 * record's numbers is stored: its end follows from its wrong count, and its start is the previous
 * record's end. Buffer, size, offsets and the leading count must stay in step, because fileBytes()
 * hands the buffer out as it stands.
 */
#include "TestRecordList.h"

#include "CodePageDetail.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace ExamData {

namespace {

// The count of a file without records, for a list that was never loaded.
constexpr char NoRecords[2] = {0, 0};
constexpr std::size_t CountSize = sizeof NoRecords;
constexpr std::size_t EmployeeNumberSize = 4;

// The three texts of one record (each with its 0 byte), decoded into the record.
void decodeTexts(std::string_view texts, TestRecord &record)
{
    // Relies on three zero bytes being present; nothing here handles a missing one.
    std::size_t at = 0;
    for (std::string *text : {&record.firstName, &record.lastName, &record.finishDate}) {
        const std::size_t end = texts.find('\0', at);
        CodePage::Detail::appendUtf8(*text, texts.substr(at, end - at));
        at = end + 1;
    }
}

} // namespace

// count() comes from `numbers`, so its size must match the count stored in `bytes`.
TestRecordList::TestRecordList(std::unique_ptr<char[]> bytes, std::size_t size,
                               std::vector<std::uint32_t> numbers)
    : m_bytes(std::move(bytes))
    , m_size(size)
    , m_numbers(std::move(numbers))
{
}

std::size_t TestRecordList::recordStart(int position) const
{
    return position == 0 ? CountSize : recordEnd(position - 1);
}

std::size_t TestRecordList::recordEnd(int position) const
{
    // With numbers at 20 and three wrong positions, the end is 20 + 6 + 2 * 3 = 32.
    return numbersAt(position) + WrongPositionsOffset + 2 * wrongQuestions(position).size();
}

TestRecord TestRecordList::at(int position) const
{
    const std::size_t start = recordStart(position);
    const std::size_t numbers = numbersAt(position);
    TestRecord record;
    record.employeeNumber = Detail::loadInt32(m_bytes.get() + start);
    decodeTexts(
        std::string_view(m_bytes.get() + start + EmployeeNumberSize, numbers - start - EmployeeNumberSize),
        record);
    record.totalTime = Detail::loadInt32(m_bytes.get() + numbers);
    const StoredPositions wrong = wrongQuestions(position);
    record.wrongQuestions.assign(wrong.begin(), wrong.end());
    return record;
}

void TestRecordList::remove(int position)
{
    // Both ends are taken before anything moves, since recordEnd reads the wrong count from the
    // buffer.
    const std::size_t start = recordStart(position);
    const std::size_t end = recordEnd(position);
    const std::size_t removed = end - start;
    // The ranges overlap when more bytes follow than are removed, hence memmove; for the last
    // record it moves nothing.
    std::memmove(m_bytes.get() + start, m_bytes.get() + end, m_size - end);
    m_size -= removed;
    m_numbers.erase(m_numbers.begin() + position);
    // After the erase, `position` is the first later record; removing 12 bytes turns its offset 50
    // into 38.
    for (auto numbers = m_numbers.begin() + position; numbers != m_numbers.end(); ++numbers)
        *numbers -= static_cast<std::uint32_t>(removed);
    // Written after the erase, so count() is already the new one.
    Detail::putInt16(m_bytes.get(), static_cast<std::int16_t>(count()));
}

std::string_view TestRecordList::fileBytes() const
{
    // A file of no bytes at all holds no records, and is written with its count.
    if (m_size < CountSize)
        return {NoRecords, CountSize};
    return {m_bytes.get(), m_size};
}

std::vector<TestRecord> TestRecordList::records() const
{
    std::vector<TestRecord> records;
    records.reserve(m_numbers.size());
    for (int position = 0; position < count(); ++position)
        records.push_back(at(position));
    return records;
}

} // namespace ExamData
