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
    int count() const { return static_cast<int>(m_entries.size()); }
    bool empty() const { return m_entries.empty(); }

    // 0 <= position < count() for all of these.
    TestRecord at(int position) const;
    std::int32_t employeeNumber(int position) const { return entryAt(position).employeeNumber; }
    std::span<const std::int16_t> wrongQuestions(int position) const;
    // The wrong positions of every record, in file order.
    std::span<const std::int16_t> allWrongQuestions() const { return m_wrong; }

    // Appends a record whose fields lie in the file: its three texts as they follow one another,
    // each with its 0 byte; the wrong positions as the file's little-endian pairs.
    void appendStored(std::int32_t employeeNumber, std::string_view texts, std::int32_t totalTime,
                      std::string_view wrongQuestions);
    void remove(int position);
    // Room for `count` records; their texts and wrong positions still grow as they come.
    void reserve(int count) { m_entries.reserve(static_cast<std::size_t>(count)); }

    // The file's bytes for these records, every stored record byte for byte as it was read.
    std::string encode() const;
    // How many bytes encode() gives.
    std::size_t encodedSize() const
    {
        return 2 + m_texts.size() + 2 * m_wrong.size() + 10 * m_entries.size();
    }

    // Every record, decoded.
    std::vector<TestRecord> records() const;

    bool operator==(const TestRecordList &) const = default;

private:
    struct RecordEntry {
        std::int32_t employeeNumber = 0;
        std::int32_t totalTime = 0;
        std::size_t texts = 0; // where its three texts start in m_texts
        std::size_t wrong = 0; // where its wrong positions start in m_wrong

        bool operator==(const RecordEntry &) const = default;
    };

    const RecordEntry &entryAt(int position) const { return m_entries[static_cast<std::size_t>(position)]; }
    // Where the parts of the record at `position` end: the next one's start, or the buffer's end.
    std::size_t textsEnd(int position) const;
    std::size_t wrongEnd(int position) const;

    std::string m_texts;
    std::vector<std::int16_t> m_wrong;
    std::vector<RecordEntry> m_entries;
};

} // namespace ExamData
