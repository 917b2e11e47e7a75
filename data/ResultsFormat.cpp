/*
 * Converts between the bytes of a results file and its records. The scan and both decoders share
 * one walk, ParseResults: it reads the count, has ParseRecord check each record, and hands the raw
 * fields to a visitor, so they differ only in what that visitor does. A record is converted only
 * after its own checks passed, and damage further on throws out of the whole walk.
 * EncodeTestRecord writes the fields in the order ParseRecord reads them, so the two must change
 * together.
 */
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
// Employee number 4, three terminating zero bytes 3, total time 4, wrong count 2.
constexpr std::size_t EmptyRecordSize = 13;
constexpr std::size_t MaxWrongCount = std::numeric_limits<std::int16_t>::max();

// One record as it lies in the file, checked against the format; the texts are still in the
// code page and the wrong answers still little-endian.
struct RecordFields {
    std::int32_t EmployeeNumber = 0;
    // The views point into the bytes being parsed and must not outlive them.
    std::string_view FirstName;
    std::string_view LastName;
    std::string_view FinishDate;
    std::int32_t TotalTime = 0;
    std::string_view WrongQuestions; // two bytes each
};

RecordFields ParseRecord(ByteReader &reader)
{
    RecordFields fields;
    fields.EmployeeNumber = reader.Int32();
    fields.FirstName = reader.UntilZero();
    fields.LastName = reader.UntilZero();
    fields.FinishDate = reader.UntilZero();
    fields.TotalTime = reader.Int32();

    // Remembered before the count is read, so both errors below point at the count itself.
    const std::size_t at = reader.Offset();
    const std::int16_t wrongCount = reader.Int16();
    if (wrongCount < 0) {
        reader.Fail(at, reader.Item() + " has a negative number of wrong answers (" + std::to_string(wrongCount)
                            + ")");
    }
    // A negative count is already refused, so the cast keeps its value. A record ending exactly at
    // the file's end passes.
    if (static_cast<std::size_t>(wrongCount) * 2 > reader.Left())
        reader.Fail(at, "the wrong answers of " + reader.Item() + " run past the end of the file");
    fields.WrongQuestions = reader.Take(static_cast<std::size_t>(wrongCount) * 2);
    return fields;
}

// The one walk over the records: `visit(fields, start)` sees each in file order, then the
// layout is returned.
template <typename Visit>
ResultsLayout ParseResults(std::string_view bytes, const std::string &path, Visit visit)
{
    // The end is 2 although the file has no bytes: the first record goes behind a count still to
    // be written.
    if (bytes.empty())
        return {0, CountSize};
    const std::int16_t count = DecodeCount(bytes, path, CountName);
    ByteReader reader(bytes, CountSize, path, "record");
    for (std::int16_t index = 0; index < count; ++index) {
        // Tells a file cut between two records from one cut inside a record, which ParseRecord
        // reports.
        if (reader.Left() == 0) {
            reader.Fail(bytes.size(), "the file ends after " + std::to_string(index) + " of the "
                                          + std::to_string(count) + " records its count claims");
        }
        // Must precede ParseRecord, whose messages name the item; index 0 reads as "record 1".
        reader.SetItem(static_cast<std::size_t>(index));
        const std::size_t start = reader.Offset();
        visit(ParseRecord(reader), start);
    }
    // With a count of 0 the reader has not moved, so the end is 2.
    return {static_cast<std::size_t>(count), reader.Offset()};
}

// Fills `record`, which is new.
void DecodeRecord(const RecordFields &fields, TestRecord &record)
{
    record.EmployeeNumber = fields.EmployeeNumber;
    // These calls append, so a reused record would keep its old text in front.
    CodePage::Detail::AppendUtf8(record.FirstName, fields.FirstName);
    CodePage::Detail::AppendUtf8(record.LastName, fields.LastName);
    CodePage::Detail::AppendUtf8(record.FinishDate, fields.FinishDate);
    record.TotalTime = fields.TotalTime;
    record.WrongQuestions.resize(fields.WrongQuestions.size() / 2);
    for (std::size_t index = 0; index < record.WrongQuestions.size(); ++index)
        record.WrongQuestions[index] = LoadInt16(fields.WrongQuestions.data() + 2 * index);
}

// Room for the records the count promises, but never more than the bytes can hold.
std::size_t RecordsRoom(std::string_view bytes, const std::string &path)
{
    // DecodeCount throws on fewer than two bytes, so the empty file is answered first.
    if (bytes.empty())
        return 0;
    const auto promised = static_cast<std::size_t>(DecodeCount(bytes, path, CountName));
    // A count of 32767 in a file of 28 bytes reserves (28 - 2) / 13 = 2 records, so a damaged
    // count cannot force a huge allocation.
    return std::min(promised, (bytes.size() - CountSize) / EmptyRecordSize);
}

void EncodeText(std::string &bytes, const std::string &text)
{
    // A zero character inside the text would end the field early and shift every field behind it.
    CodePage::Detail::AppendEncoded(bytes, text, CodePage::Detail::ZeroCharacter::Replace);
    bytes += '\0';
}

} // namespace

ResultsLayout ScanResults(std::string_view bytes, const std::string &path)
{
    return ParseResults(bytes, path, [](const RecordFields &, std::size_t) {});
}

std::vector<TestRecord> DecodeResults(std::string_view bytes, const std::string &path)
{
    std::vector<TestRecord> records;
    records.reserve(RecordsRoom(bytes, path));
    ParseResults(bytes, path,
                 [&](const RecordFields &fields, std::size_t) { DecodeRecord(fields, records.emplace_back()); });
    return records;
}

std::vector<TestRecord> DecodeResults(std::string_view bytes, const std::string &path,
                                      std::vector<std::size_t> &starts)
{
    std::vector<TestRecord> records;
    records.reserve(RecordsRoom(bytes, path));
    starts.clear();
    // One more than the records, for the closing end.
    starts.reserve(records.capacity() + 1);
    const ResultsLayout layout = ParseResults(bytes, path, [&](const RecordFields &fields, std::size_t start) {
        DecodeRecord(fields, records.emplace_back());
        starts.push_back(start);
    });
    // Record i thus spans starts[i] to starts[i + 1], the last one included; an empty file gives
    // the single entry 2.
    starts.push_back(layout.End);
    return records;
}

std::string EncodeTestRecord(const TestRecord &record, const std::string &path)
{
    // Checked before WrongCount() narrows the size: 32768 would become -32768, which ParseRecord
    // refuses.
    if (record.WrongQuestions.size() > MaxWrongCount) {
        throw DataFileError(path, "Cannot write " + path + ": a result with "
                                      + std::to_string(record.WrongQuestions.size())
                                      + " wrong answers does not fit the file");
    }
    std::string bytes;
    // An upper bound, since encoding a text appends at most as many bytes as its UTF-8 form has.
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
