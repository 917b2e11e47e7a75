#pragma once

#include "LittleEndian.h"
#include "TestRecord.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace ExamData {

// The wrong positions of one record where the list keeps them: little-endian pairs as the file
// holds them, at any alignment, read one at a time.
class StoredPositions {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::int16_t;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::int16_t;

        Iterator() = default;
        explicit Iterator(const char *at)
            : m_at(at)
        {
        }

        std::int16_t operator*() const { return Detail::loadInt16(m_at); }
        Iterator &operator++()
        {
            m_at += 2;
            return *this;
        }
        Iterator operator++(int)
        {
            const Iterator before = *this;
            m_at += 2;
            return before;
        }
        bool operator==(const Iterator &) const = default;

    private:
        const char *m_at = nullptr;
    };

    StoredPositions(const char *pairs, std::size_t count)
        : m_pairs(pairs)
        , m_count(count)
    {
    }

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    std::int16_t operator[](std::size_t index) const { return Detail::loadInt16(m_pairs + 2 * index); }
    Iterator begin() const { return Iterator(m_pairs); }
    Iterator end() const { return Iterator(m_pairs + 2 * m_count); }

private:
    const char *m_pairs;
    std::size_t m_count;
};

// The records of the results file as the file holds them: its bytes up to the end of the last
// record, in one buffer as they were read, and per record only where its numbers behind the
// texts (TotalTime, WrongCount, the wrong positions) begin, from which every field is found.
// A record becomes a TestRecord only when asked for.
class TestRecordList {
public:
    TestRecordList() = default;
    // For the library's loader, which has checked the bytes against the format: `bytes` holds the
    // file from offset 0 (the count, then the records) up to `size`, and `numbers` where each
    // record's numbers begin, in file order.
    TestRecordList(std::unique_ptr<char[]> bytes, std::size_t size, std::vector<std::uint32_t> numbers);

    // Moved, never copied: a copy of a full file's records is never what a caller needs.
    TestRecordList(TestRecordList &&) noexcept = default;
    TestRecordList &operator=(TestRecordList &&) noexcept = default;
    TestRecordList(const TestRecordList &) = delete;
    TestRecordList &operator=(const TestRecordList &) = delete;
    ~TestRecordList() = default;

    int count() const { return static_cast<int>(m_numbers.size()); }
    bool empty() const { return m_numbers.empty(); }

    // 0 <= position < count() for all of these.
    TestRecord at(int position) const;
    std::int32_t employeeNumber(int position) const
    {
        return Detail::loadInt32(m_bytes.get() + recordStart(position));
    }
    StoredPositions wrongQuestions(int position) const
    {
        const char *const numbers = m_bytes.get() + numbersAt(position);
        return {numbers + WrongPositionsOffset,
                static_cast<std::size_t>(Detail::loadInt16(numbers + WrongCountOffset))};
    }

    void remove(int position);

    // The file's bytes for these records: the count, then every record byte for byte as it was
    // read. Valid until the list changes.
    std::string_view fileBytes() const;

    // Every record, decoded.
    std::vector<TestRecord> records() const;

    bool operator==(const TestRecordList &other) const { return fileBytes() == other.fileBytes(); }

private:
    // Where the fields behind the texts lie, from the start of the numbers.
    static constexpr std::size_t WrongCountOffset = 4;
    static constexpr std::size_t WrongPositionsOffset = 6;

    std::size_t numbersAt(int position) const { return m_numbers[static_cast<std::size_t>(position)]; }
    // A record starts right behind the previous one's last wrong position.
    std::size_t recordStart(int position) const;
    std::size_t recordEnd(int position) const;

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
    std::vector<std::uint32_t> m_numbers;
};

} // namespace ExamData
