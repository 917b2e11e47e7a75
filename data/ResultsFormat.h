#pragma once

#include "TestRecord.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The bytes of teststaken.dat. `path` only names the file in errors.
namespace ExamData::Detail {

// A record as read, with the span of its bytes in the file.
struct StoredRecord {
    TestRecord Record;
    std::size_t Begin = 0;
    std::size_t End = 0;
};

// The records the count at offset 0 promises. A file of no bytes at all (a first append was cut
// short right after creating it) holds none. Throws DamagedFileError at the first byte that does
// not fit the format; bytes after the last record are ignored.
std::vector<StoredRecord> DecodeResults(std::string_view bytes, const std::string &path);

// Where the next record goes: right behind the last complete one.
std::size_t EndOfRecords(const std::vector<StoredRecord> &records);

// Throws DataFileError when the record has more wrong answers than a count can hold.
std::string EncodeTestRecord(const TestRecord &record, const std::string &path);

} // namespace ExamData::Detail
