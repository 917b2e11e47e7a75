#include "ResultsFormat.h"

#include "Bytes.h"
#include "CodePageDetail.h"
#include "DataFileError.h"

#include <algorithm>
#include <limits>

namespace ExamData::Detail {

namespace {

constexpr std::size_t CountSize = 2;
constexpr const char *CountName = "record count";
constexpr std::size_t EmptyRecordSize = 13;
constexpr std::size_t MaxWrongCount = std::numeric_limits<std::int16_t>::max();

// One record as it lies in the file, checked against the format; the texts are still in the
// code page and the wrong answers still little-endian.
struct RecordFields {
    std::int32_t employeeNumber = 0;
    std::string_view texts; // first name, last name and finish date, each with its 0 byte
    std::int32_t totalTime = 0;
    std::string_view wrongQuestions; // two bytes each
};

RecordFields parseRecord(ByteReader &reader)
{
    RecordFields fields;
    fields.employeeNumber = reader.int32();
    const std::size_t texts = reader.offset();
    for (int text = 0; text < 3; ++text)
        reader.untilZero();
    fields.texts = reader.readSince(texts);
    fields.totalTime = reader.int32();

    const std::size_t at = reader.offset();
    const std::int16_t wrongCount = reader.int16();
    if (wrongCount < 0) {
        reader.fail(at, reader.item() + " has a negative number of wrong answers ("
                            + std::to_string(wrongCount) + ")");
    }
    if (static_cast<std::size_t>(wrongCount) * 2 > reader.left())
        reader.failShort(at, "the wrong answers of " + reader.item() + " run past the end of the file");
    fields.wrongQuestions = reader.take(static_cast<std::size_t>(wrongCount) * 2);
    return fields;
}

// The bytes of the file from some offset on, read a block at a time. Only the bytes from the
// record being parsed on are kept, so the block holds at most one record more than a block.
class Blocks {
public:
    explicit Blocks(const ReadBytes &read)
        : m_read(read)
    {
        readMore();
    }

    std::string_view bytes() const { return m_bytes; }
    std::uint64_t start() const { return m_start; }

    // Keeps the bytes from file offset `from` on and reads more behind them; false when the
    // file has no more.
    bool more(std::uint64_t from)
    {
        if (m_ended)
            return false;
        m_bytes.erase(0, static_cast<std::size_t>(from - m_start));
        m_start = from;
        readMore();
        return true;
    }

private:
    // A full file in a few reads, and little memory beside the records.
    static constexpr std::size_t BlockSize = 1 << 18;

    // At least a block, and at least as much as is kept, so that a long record takes few reads.
    void readMore()
    {
        const std::size_t kept = m_bytes.size();
        const std::size_t wanted = std::max(BlockSize, kept);
        m_bytes.resize(kept + wanted);
        const std::size_t got = m_read(m_start + kept, m_bytes.data() + kept, wanted);
        m_bytes.resize(kept + got);
        m_ended = got < wanted;
    }

    const ReadBytes &m_read;
    std::string m_bytes;
    std::uint64_t m_start = 0;
    bool m_ended = false;
};

// The one walk over the records: `begin(count)` learns the count, `visit(fields)` sees each record
// in file order (its fields are valid during the call only), then the layout is returned. A record that runs
// past the block is parsed again once more of the file is read.
template <typename Begin, typename Visit>
ResultsLayout parseResults(const ReadBytes &read, const std::string &path, Begin begin, Visit visit)
{
    Blocks blocks(read);
    if (blocks.bytes().empty())
        return {0, CountSize};
    const std::int16_t count = decodeCount(blocks.bytes(), path, CountName);
    begin(count);
    std::uint64_t offset = CountSize;
    for (std::int16_t index = 0; index < count;) {
        ByteReader reader(blocks.bytes(), static_cast<std::size_t>(offset - blocks.start()), path, "record",
                          blocks.start());
        reader.setItem(static_cast<std::size_t>(index));
        RecordFields fields;
        try {
            if (reader.left() == 0) {
                reader.failShort(reader.offset(), "the file ends after " + std::to_string(index) + " of the "
                                                      + std::to_string(count) + " records its count claims");
            }
            fields = parseRecord(reader);
        } catch (const TruncatedFileError &) {
            if (!blocks.more(offset))
                throw;
            continue;
        }
        visit(fields);
        offset = reader.fileOffset(reader.offset());
        ++index;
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
    return parseResults(
        read, path, [](std::int16_t) {}, [](const RecordFields &) {});
}

TestRecordList loadResults(const ReadBytes &read, const std::string &path)
{
    TestRecordList records;
    parseResults(
        read, path, [&](std::int16_t count) { records.reserve(count); },
        [&](const RecordFields &fields) {
            records.appendStored(fields.employeeNumber, fields.texts, fields.totalTime,
                                 fields.wrongQuestions);
        });
    return records;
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
