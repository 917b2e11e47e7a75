#pragma once

#include "TestRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ExamData {

// The records of the results file in two buffers: their texts as the file holds them (code-page
// bytes, each ending in its 0 byte) back to back in one, the wrong positions of all records
// in one array of int16, and per record only its numbers and where its parts begin.
// A record becomes a TestRecord only when asked for.
class TestRecordList {
public:
    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }

    // 0 <= position < Count() for all of these.
    TestRecord At(int position) const;
    std::int32_t EmployeeNumber(int position) const { return EntryAt(position).EmployeeNumber; }
    std::span<const std::int16_t> WrongQuestions(int position) const;
    // The wrong positions of every record, in file order.
    std::span<const std::int16_t> AllWrongQuestions() const { return wrong_; }

    // Appends a record whose fields lie in the file: its three texts as they follow one another,
    // each with its 0 byte; the wrong positions as the file's little-endian pairs.
    void AppendStored(std::int32_t employeeNumber, std::string_view texts, std::int32_t totalTime,
                      std::string_view wrongQuestions);
    void Remove(int position);
    // Room for `count` records; their texts and wrong positions still grow as they come.
    void Reserve(int count) { entries_.reserve(static_cast<std::size_t>(count)); }

    // The file's bytes for these records, every stored record byte for byte as it was read.
    std::string Encode() const;
    // How many bytes Encode gives.
    std::size_t EncodedSize() const { return 2 + texts_.size() + 2 * wrong_.size() + 10 * entries_.size(); }

    // Every record, decoded.
    std::vector<TestRecord> Records() const;

    bool operator==(const TestRecordList &) const = default;

private:
    struct RecordEntry {
        std::int32_t EmployeeNumber = 0;
        std::int32_t TotalTime = 0;
        std::size_t Texts = 0; // where its three texts start in texts_
        std::size_t Wrong = 0; // where its wrong positions start in wrong_

        bool operator==(const RecordEntry &) const = default;
    };

    const RecordEntry &EntryAt(int position) const { return entries_[static_cast<std::size_t>(position)]; }
    // Where the parts of the record at `position` end: the next one's start, or the buffer's end.
    std::size_t TextsEnd(int position) const;
    std::size_t WrongEnd(int position) const;

    std::string texts_;
    std::vector<std::int16_t> wrong_;
    std::vector<RecordEntry> entries_;
};

} // namespace ExamData
