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
    std::int32_t EmployeeNumber = 0;
    std::string_view Texts; // first name, last name and finish date, each with its 0 byte
    std::int32_t TotalTime = 0;
    std::string_view WrongQuestions; // two bytes each
};

RecordFields ParseRecord(ByteReader &reader)
{
    RecordFields fields;
    fields.EmployeeNumber = reader.Int32();
    const std::size_t texts = reader.Offset();
    for (int text = 0; text < 3; ++text)
        reader.UntilZero();
    fields.Texts = reader.ReadSince(texts);
    fields.TotalTime = reader.Int32();

    const std::size_t at = reader.Offset();
    const std::int16_t wrongCount = reader.Int16();
    if (wrongCount < 0) {
        reader.Fail(at, reader.Item() + " has a negative number of wrong answers (" + std::to_string(wrongCount)
                            + ")");
    }
    if (static_cast<std::size_t>(wrongCount) * 2 > reader.Left())
        reader.FailShort(at, "the wrong answers of " + reader.Item() + " run past the end of the file");
    fields.WrongQuestions = reader.Take(static_cast<std::size_t>(wrongCount) * 2);
    return fields;
}

// The bytes of the file from some offset on, read a block at a time. Only the bytes from the
// record being parsed on are kept, so the block holds at most one record more than a block.
class Blocks {
public:
    explicit Blocks(const ReadBytes &read) : read_(read) { ReadMore(); }

    std::string_view Bytes() const { return bytes_; }
    std::uint64_t Start() const { return start_; }

    // Keeps the bytes from file offset `from` on and reads more behind them; false when the
    // file has no more.
    bool More(std::uint64_t from)
    {
        if (ended_)
            return false;
        bytes_.erase(0, static_cast<std::size_t>(from - start_));
        start_ = from;
        ReadMore();
        return true;
    }

private:
    // A full file in a few reads, and little memory beside the records.
    static constexpr std::size_t BlockSize = 1 << 18;

    // At least a block, and at least as much as is kept, so that a long record takes few reads.
    void ReadMore()
    {
        const std::size_t kept = bytes_.size();
        const std::size_t wanted = std::max(BlockSize, kept);
        bytes_.resize(kept + wanted);
        const std::size_t got = read_(start_ + kept, bytes_.data() + kept, wanted);
        bytes_.resize(kept + got);
        ended_ = got < wanted;
    }

    const ReadBytes &read_;
    std::string bytes_;
    std::uint64_t start_ = 0;
    bool ended_ = false;
};

// The one walk over the records: `begin(count)` learns the count, `visit(fields)` sees each record
// in file order (its fields are valid during the call only), then the layout is returned. A record that runs past the block is
// parsed again once more of the file is read.
template <typename Begin, typename Visit>
ResultsLayout ParseResults(const ReadBytes &read, const std::string &path, Begin begin, Visit visit)
{
    Blocks blocks(read);
    if (blocks.Bytes().empty())
        return {0, CountSize};
    const std::int16_t count = DecodeCount(blocks.Bytes(), path, CountName);
    begin(count);
    std::uint64_t offset = CountSize;
    for (std::int16_t index = 0; index < count;) {
        ByteReader reader(blocks.Bytes(), static_cast<std::size_t>(offset - blocks.Start()), path, "record",
                          blocks.Start());
        reader.SetItem(static_cast<std::size_t>(index));
        RecordFields fields;
        try {
            if (reader.Left() == 0) {
                reader.FailShort(reader.Offset(), "the file ends after " + std::to_string(index) + " of the "
                                                      + std::to_string(count) + " records its count claims");
            }
            fields = ParseRecord(reader);
        } catch (const TruncatedFileError &) {
            if (!blocks.More(offset))
                throw;
            continue;
        }
        visit(fields);
        offset = reader.FileOffset(reader.Offset());
        ++index;
    }
    return {static_cast<std::size_t>(count), offset};
}

void EncodeText(std::string &bytes, const std::string &text)
{
    CodePage::Detail::AppendEncoded(bytes, text, CodePage::Detail::ZeroCharacter::Replace);
    bytes += '\0';
}

} // namespace

ReadBytes ReadFrom(std::string_view bytes)
{
    return [bytes](std::uint64_t offset, char *into, std::size_t count) {
        const auto at = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes.size()));
        return bytes.copy(into, count, at);
    };
}

ResultsLayout ScanResults(const ReadBytes &read, const std::string &path)
{
    return ParseResults(read, path, [](std::int16_t) {}, [](const RecordFields &) {});
}

TestRecordList LoadResults(const ReadBytes &read, const std::string &path)
{
    TestRecordList records;
    ParseResults(read, path, [&](std::int16_t count) { records.Reserve(count); }, [&](const RecordFields &fields) {
        records.AppendStored(fields.EmployeeNumber, fields.Texts, fields.TotalTime, fields.WrongQuestions);
    });
    return records;
}

std::string EncodeTestRecord(const TestRecord &record, const std::string &path)
{
    if (record.WrongQuestions.size() > MaxWrongCount) {
        throw DataFileError(path, "Cannot write " + path + ": a result with "
                                      + std::to_string(record.WrongQuestions.size())
                                      + " wrong answers does not fit the file");
    }
    std::string bytes;
    bytes.reserve(EmptyRecordSize + record.FirstName.size() + record.LastName.size() + record.FinishDate.size()
                  + 2 * record.WrongQuestions.size());
    AppendInt32(bytes, record.EmployeeNumber);
    EncodeText(bytes, record.FirstName);
    EncodeText(bytes, record.LastName);
    EncodeText(bytes, record.FinishDate);
    AppendInt32(bytes, record.TotalTime);
    AppendInt16(bytes, record.WrongCount());
    for (const std::int16_t position : record.WrongQuestions)
        AppendInt16(bytes, position);
    return bytes;
}

} // namespace ExamData::Detail
