#pragma once

#include "TestRecord.h"
#include "TestRecordList.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The bytes of teststaken.dat. `path` only names the file in errors.
//
// Every reader below walks the file with the same checks: the count at offset 0 promises the
// records, a file of no bytes at all (a first append was cut short right after creating it)
// holds none, DamagedFileError is thrown at the first byte that does not fit the format, and
// bytes after the last record are ignored. The file is read in blocks as the records need
// them, so bytes after the last record are never read (beyond the block that holds its end)
// and the memory a walk takes is that of the records, whatever the file's size.
namespace ExamData::Detail {

// Reads up to `count` bytes at `offset` of the file into `into`; fewer only where it ends.
using ReadBytes = std::function<std::size_t(std::uint64_t offset, char *into, std::size_t count)>;

// Reads from bytes already in memory.
ReadBytes readFrom(std::string_view bytes);

// Where the records lie, found without decoding them.
struct ResultsLayout {
    std::size_t count = 0;
    std::uint64_t end = 0; // right behind the last complete record: where the next one goes
};

ResultsLayout scanResults(const ReadBytes &read, const std::string &path);

// The records as the file holds them. `expectedSize` is the file's size, which sizes the buffer
// they are read into; a file that is longer after all is still read to the end of its records.
TestRecordList loadResults(const ReadBytes &read, std::uint64_t expectedSize, const std::string &path);

// Throws DataFileError when the record has more wrong answers than a count can hold.
std::string encodeTestRecord(const TestRecord &record, const std::string &path);

} // namespace ExamData::Detail
