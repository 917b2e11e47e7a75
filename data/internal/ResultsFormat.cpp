#include "ResultsFormat.h"

#include "Bytes.h"
#include "CodePageDetail.h"
#include "DataFileError.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

namespace ExamData::Detail {

namespace {

constexpr std::size_t CountSize = 2;
constexpr const char *CountName = "record count";
constexpr std::size_t EmptyRecordSize = 13;
constexpr std::size_t MaxWrongCount = std::numeric_limits<std::int16_t>::max();
// The list keeps where each record's numbers begin in 32 bits: 32767 records of the longest
// legal content end well before.
constexpr std::uint64_t MaxListOffset = std::numeric_limits<std::uint32_t>::max();

// Checks one record against the format and consumes it; returns the file offset of its numbers
// behind the texts (TotalTime, WrongCount and the wrong positions).
std::uint64_t parseRecord(ByteReader &reader)
{
    reader.int32();
    for (int text = 0; text < 3; ++text)
        reader.untilZero();
    const std::uint64_t numbers = reader.fileOffset(reader.offset());
    reader.int32();

    const std::size_t at = reader.offset();
    const std::int16_t wrongCount = reader.int16();
    if (wrongCount < 0) {
        reader.fail(at, reader.item() + " has a negative number of wrong answers ("
                            + std::to_string(wrongCount) + ")");
    }
    if (static_cast<std::size_t>(wrongCount) * 2 > reader.left())
        reader.fail(at, "the wrong answers of " + reader.item() + " run past the end of the file");
    reader.take(static_cast<std::size_t>(wrongCount) * 2);
    return numbers;
}

// How the record at an offset lies in the bytes in hand, found as the format says.
struct RecordInHand {
    enum class Fit {
        Whole,         // whole and well formed
        RunsPast,      // running past the bytes in hand, where the file may go on
        NotWellFormed, // damage within the bytes in hand
    };
    Fit fit = Fit::RunsPast;
    std::size_t numbers = 0; // a whole record's fields behind the texts
    std::size_t end = 0;
};

// The record at `at`: nearly every record is whole and well formed, and parseRecord's checks,
// which name the field that does not fit, cost a fifth of a load. A record that runs past the
// bytes in hand waits for more of the file, and only damage is left to parseRecord, which
// accepts exactly what this accepts.
RecordInHand recordAt(std::string_view bytes, std::size_t at)
{
    using Fit = RecordInHand::Fit;
    const char *const end = bytes.data() + bytes.size();
    const char *next = bytes.data() + at;
    if (end - next < 4)
        return {Fit::RunsPast};
    next += 4;
    for (int text = 0; text < 3; ++text) {
        const void *const zero = std::memchr(next, 0, static_cast<std::size_t>(end - next));
        if (zero == nullptr)
            return {Fit::RunsPast};
        next = static_cast<const char *>(zero) + 1;
    }
    if (end - next < 6)
        return {Fit::RunsPast};
    const std::int16_t wrongCount = loadInt16(next + 4);
    if (wrongCount < 0)
        return {Fit::NotWellFormed};
    const auto wrongBytes = 2 * static_cast<std::size_t>(wrongCount);
    if (static_cast<std::size_t>(end - next) - 6 < wrongBytes)
        return {Fit::RunsPast};
    const auto numbers = static_cast<std::size_t>(next - bytes.data());
    return {Fit::Whole, numbers, numbers + 6 + wrongBytes};
}

// What the blocks keep of the bytes read.
enum class Keeping {
    All,         // every byte from offset 0 on: the records as the file holds them
    FromCurrent, // only the bytes from the record being parsed on: the memory of one record
};

// The bytes of the file from some offset on, read a block at a time into one buffer that is
// never filled before a read. Keeping all, the buffer is made once at the size the file is
// expected to have (up to a limit, since its records may end long before), and grows only
// when the file turns out longer.
class Blocks {
public:
    Blocks(const ReadBytes &read, Keeping keeping, std::uint64_t expectedSize)
        : m_read(read)
        , m_keeping(keeping)
    {
        if (keeping == Keeping::All)
            resize(static_cast<std::size_t>(std::min<std::uint64_t>(expectedSize, InitialLimit)));
        readMore(0);
    }

    std::string_view bytes() const { return {m_buffer.get(), m_filled}; }
    std::uint64_t start() const { return m_start; }

    // Keeps what `keeping` says from file offset `from` on and reads more behind it; false when
    // the file has no more.
    bool more(std::uint64_t from)
    {
        if (m_ended)
            return false;
        if (m_keeping == Keeping::FromCurrent)
            dropBefore(from);
        readMore(from);
        return true;
    }

    // The buffer, its bytes from offset 0 on, for the list that keeps them.
    std::unique_ptr<char[]> release() { return std::move(m_buffer); }

private:
    // A full file in a few reads, and little memory beside the records.
    static constexpr std::size_t BlockSize = 1 << 18;
    // The most a buffer is made for a file's size alone: far more than a results file of
    // realistic records takes, far less than a file with a large hole behind its records.
    static constexpr std::uint64_t InitialLimit = std::uint64_t(1) << 26;

    // Reads at least as much as the record from file offset `from` on already spans, so that a
    // long record (or damage that looks like one) takes few reads and is looked at again only
    // each time its bytes in hand double.
    void readMore(std::uint64_t from)
    {
        const std::size_t spanned = m_filled - static_cast<std::size_t>(from - m_start);
        std::size_t wanted = std::max(BlockSize, spanned);
        if (m_filled == m_capacity) {
            if (!fileGoesOn()) {
                m_ended = true;
                return;
            }
        } else if (m_keeping == Keeping::All) {
            wanted = std::min(wanted, m_capacity - m_filled);
        }
        if (m_capacity - m_filled < wanted)
            resize(std::max(m_filled + wanted, 2 * m_capacity));
        const std::size_t got = m_read(m_start + m_filled, m_buffer.get() + m_filled, wanted);
        m_filled += got;
        m_ended = got < wanted;
    }

    // Whether the file has a byte behind those read, before the buffer grows for more.
    bool fileGoesOn() const
    {
        char probe = 0;
        return m_read(m_start + m_filled, &probe, 1) == 1;
    }

    void dropBefore(std::uint64_t from)
    {
        const auto dropped = static_cast<std::size_t>(from - m_start);
        std::memmove(m_buffer.get(), m_buffer.get() + dropped, m_filled - dropped);
        m_filled -= dropped;
        m_start = from;
    }

    void resize(std::size_t capacity)
    {
        std::unique_ptr<char[]> buffer(new char[capacity]);
        if (m_filled > 0)
            std::memcpy(buffer.get(), m_buffer.get(), m_filled);
        m_buffer = std::move(buffer);
        m_capacity = capacity;
    }

    const ReadBytes &m_read;
    const Keeping m_keeping;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_filled = 0;
    std::uint64_t m_start = 0;
    bool m_ended = false;
};

// The one walk over the records: `begin(count)` learns the count, `visit(numbers)` sees where
// each record's numbers begin, in file order, then the layout is returned. A record that runs
// past the bytes in hand is looked at again once more of the file is read; where the file has
// no more, or the record is not well formed, parseRecord reports the damage.
template <typename Begin, typename Visit>
ResultsLayout parseResults(Blocks &blocks, const std::string &path, Begin begin, Visit visit)
{
    if (blocks.bytes().empty())
        return {0, CountSize};
    const std::int16_t count = decodeCount(blocks.bytes(), path, CountName);
    begin(count);
    std::uint64_t offset = CountSize;
    const auto inHand = [&] { return static_cast<std::size_t>(offset - blocks.start()); };
    for (std::int16_t index = 0; index < count; ++index) {
        RecordInHand record = recordAt(blocks.bytes(), inHand());
        while (record.fit == RecordInHand::Fit::RunsPast && blocks.more(offset))
            record = recordAt(blocks.bytes(), inHand());
        if (record.fit == RecordInHand::Fit::Whole) {
            visit(blocks.start() + record.numbers);
            offset = blocks.start() + record.end;
            continue;
        }
        ByteReader reader(blocks.bytes(), inHand(), path, "record", blocks.start());
        reader.setItem(static_cast<std::size_t>(index));
        if (reader.left() == 0) {
            reader.fail(reader.offset(), "the file ends after " + std::to_string(index) + " of the "
                                             + std::to_string(count) + " records its count claims");
        }
        visit(parseRecord(reader));
        offset = reader.fileOffset(reader.offset());
    }
    return {static_cast<std::size_t>(count), offset};
}

void encodeText(std::string &bytes, const std::string &text)
{
    CodePage::Detail::appendEncoded(bytes, text, CodePage::Detail::ZeroCharacter::Replace);
    bytes += '\0';
}

} // namespace

ReadBytes readFrom(std::string_view bytes)
{
    return [bytes](std::uint64_t offset, char *into, std::size_t count) {
        const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
        return bytes.copy(into, count, at);
    };
}

ResultsLayout scanResults(const ReadBytes &read, const std::string &path)
{
    Blocks blocks(read, Keeping::FromCurrent, 0);
    return parseResults(
        blocks, path, [](std::int16_t) {}, [](std::uint64_t) {});
}

TestRecordList loadResults(const ReadBytes &read, std::uint64_t expectedSize, const std::string &path)
{
    Blocks blocks(read, Keeping::All, expectedSize);
    std::vector<std::uint32_t> numbers;
    const ResultsLayout layout = parseResults(
        blocks, path, [&](std::int16_t count) { numbers.reserve(static_cast<std::size_t>(count)); },
        [&](std::uint64_t at) {
            if (at > MaxListOffset)
                throw DamagedFileError(path, at, "the records run on further than a results file can hold");
            numbers.push_back(static_cast<std::uint32_t>(at));
        });
    if (blocks.bytes().empty())
        return {};
    return {blocks.release(), static_cast<std::size_t>(layout.end), std::move(numbers)};
}

std::string encodeTestRecord(const TestRecord &record, const std::string &path)
{
    if (record.wrongQuestions.size() > MaxWrongCount) {
        throw DataFileError(path, "Cannot write " + path + ": a result with "
                                      + std::to_string(record.wrongQuestions.size())
                                      + " wrong answers does not fit the file");
    }
    std::string bytes;
    bytes.reserve(EmptyRecordSize + record.firstName.size() + record.lastName.size()
                  + record.finishDate.size() + 2 * record.wrongQuestions.size());
    appendInt32(bytes, record.employeeNumber);
    encodeText(bytes, record.firstName);
    encodeText(bytes, record.lastName);
    encodeText(bytes, record.finishDate);
    appendInt32(bytes, record.totalTime);
    appendInt16(bytes, record.wrongCount());
    for (const std::int16_t position : record.wrongQuestions)
        appendInt16(bytes, position);
    return bytes;
}

} // namespace ExamData::Detail
