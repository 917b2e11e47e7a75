#include "ResultsFormat.h"

#include "Bytes.h"
#include "CodePage.h"
#include "DataFileError.h"

#include <algorithm>
#include <limits>

namespace ExamData::Detail {

namespace {

constexpr std::size_t CountSize = 2;
constexpr std::size_t EmptyRecordSize = 13;
constexpr std::size_t MaxWrongCount = std::numeric_limits<std::int16_t>::max();

std::string DecodeText(ByteReader &reader)
{
    return CodePage::ToUtf8(reader.UntilZero());
}

void EncodeText(ByteWriter &writer, const std::string &text)
{
    writer.Append(CodePage::FromUtf8(text));
    writer.Byte(0);
}

TestRecord DecodeRecord(ByteReader &reader)
{
    TestRecord record;
    record.EmployeeNumber = reader.Int32();
    record.FirstName = DecodeText(reader);
    record.LastName = DecodeText(reader);
    record.FinishDate = DecodeText(reader);
    record.TotalTime = reader.Int32();

    const std::size_t at = reader.Offset();
    const std::int16_t wrongCount = reader.Int16();
    if (wrongCount < 0) {
        reader.Fail(at, reader.Item() + " has a negative number of wrong answers (" + std::to_string(wrongCount)
                            + ")");
    }
    if (static_cast<std::size_t>(wrongCount) * 2 > reader.Left())
        reader.Fail(at, "the wrong answers of " + reader.Item() + " run past the end of the file");
    record.WrongQuestions.reserve(static_cast<std::size_t>(wrongCount));
    for (std::int16_t index = 0; index < wrongCount; ++index)
        record.WrongQuestions.push_back(reader.Int16());
    return record;
}

} // namespace

std::vector<StoredRecord> DecodeResults(std::string_view bytes, const std::string &path)
{
    if (bytes.empty())
        return {};
    const std::int16_t count = DecodeCount(bytes, path, "record count");
    ByteReader reader(bytes, CountSize, path, "record");
    std::vector<StoredRecord> records;
    records.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), reader.Left() / EmptyRecordSize));
    for (std::int16_t index = 0; index < count; ++index) {
        if (reader.Left() == 0) {
            reader.Fail(bytes.size(), "the file ends after " + std::to_string(index) + " of the "
                                          + std::to_string(count) + " records its count claims");
        }
        reader.SetItem(static_cast<std::size_t>(index));
        StoredRecord stored;
        stored.Begin = reader.Offset();
        stored.Record = DecodeRecord(reader);
        stored.End = reader.Offset();
        records.push_back(std::move(stored));
    }
    return records;
}

std::size_t EndOfRecords(const std::vector<StoredRecord> &records)
{
    return records.empty() ? CountSize : records.back().End;
}

std::string EncodeTestRecord(const TestRecord &record, const std::string &path)
{
    if (record.WrongQuestions.size() > MaxWrongCount) {
        throw DataFileError(path, "Cannot write " + path + ": a result with "
                                      + std::to_string(record.WrongQuestions.size())
                                      + " wrong answers does not fit the file");
    }
    ByteWriter writer;
    writer.Reserve(EmptyRecordSize + record.FirstName.size() + record.LastName.size() + record.FinishDate.size()
                   + 2 * record.WrongQuestions.size());
    writer.Int32(record.EmployeeNumber);
    EncodeText(writer, record.FirstName);
    EncodeText(writer, record.LastName);
    EncodeText(writer, record.FinishDate);
    writer.Int32(record.TotalTime);
    writer.Int16(record.WrongCount());
    for (const std::int16_t position : record.WrongQuestions)
        writer.Int16(position);
    return writer.Take();
}

} // namespace ExamData::Detail
