#pragma once

#include "TestRecord.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The bytes of teststaken.dat. `path` only names the file in errors.
//
// Every reader below walks the file with the same checks: the count at offset 0 promises the
// records, a file of no bytes at all (a first append was cut short right after creating it)
// holds none, DamagedFileError is thrown at the first byte that does not fit the format, and
// bytes after the last record are ignored.
namespace ExamData::Detail {

// Where the records lie, found without decoding them.
struct ResultsLayout {
    std::size_t Count = 0;
    std::size_t End = 0; // right behind the last complete record: where the next one goes
};

ResultsLayout ScanResults(std::string_view bytes, const std::string &path);

std::vector<TestRecord> DecodeResults(std::string_view bytes, const std::string &path);

// DecodeResults, also giving where each record starts, followed by the end of the last one.
std::vector<TestRecord> DecodeResults(std::string_view bytes, const std::string &path,
                                      std::vector<std::size_t> &starts);

// Throws DataFileError when the record has more wrong answers than a count can hold.
std::string EncodeTestRecord(const TestRecord &record, const std::string &path);

} // namespace ExamData::Detail
