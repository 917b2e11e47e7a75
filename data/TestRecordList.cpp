#include "TestRecordList.h"

#include "Bytes.h"
#include "CodePageDetail.h"

#include <algorithm>
#include <initializer_list>

namespace ExamData {

namespace {

// The texts of one record, as they lie in the list's buffer.
struct StoredTexts {
    std::string_view firstName;
    std::string_view lastName;
    std::string_view finishDate;
};

StoredTexts splitTexts(std::string_view texts)
{
    StoredTexts split;
    std::size_t at = 0;
    for (std::string_view *text : {&split.firstName, &split.lastName, &split.finishDate}) {
        const std::size_t end = texts.find('\0', at);
        *text = texts.substr(at, end - at);
        at = end + 1;
    }
    return split;
}

} // namespace

std::size_t TestRecordList::textsEnd(int position) const
{
    return position + 1 < count() ? entryAt(position + 1).texts : m_texts.size();
}

std::size_t TestRecordList::wrongEnd(int position) const
{
    return position + 1 < count() ? entryAt(position + 1).wrong : m_wrong.size();
}

TestRecord TestRecordList::at(int position) const
{
    const RecordEntry &entry = entryAt(position);
    const StoredTexts texts =
        splitTexts(std::string_view(m_texts).substr(entry.texts, textsEnd(position) - entry.texts));
    TestRecord record;
    record.employeeNumber = entry.employeeNumber;
    CodePage::Detail::appendUtf8(record.firstName, texts.firstName);
    CodePage::Detail::appendUtf8(record.lastName, texts.lastName);
    CodePage::Detail::appendUtf8(record.finishDate, texts.finishDate);
    record.totalTime = entry.totalTime;
    const std::span<const std::int16_t> wrong = wrongQuestions(position);
    record.wrongQuestions.assign(wrong.begin(), wrong.end());
    return record;
}

std::span<const std::int16_t> TestRecordList::wrongQuestions(int position) const
{
    const std::size_t start = entryAt(position).wrong;
    return std::span<const std::int16_t>(m_wrong).subspan(start, wrongEnd(position) - start);
}

void TestRecordList::appendStored(std::int32_t employeeNumber, std::string_view texts, std::int32_t totalTime,
                                  std::string_view wrongQuestions)
{
    m_entries.push_back({employeeNumber, totalTime, m_texts.size(), m_wrong.size()});
    m_texts += texts;
    const std::size_t start = m_wrong.size();
    m_wrong.resize(start + wrongQuestions.size() / 2);
    for (std::size_t index = start; index < m_wrong.size(); ++index)
        m_wrong[index] = Detail::loadInt16(wrongQuestions.data() + 2 * (index - start));
}

void TestRecordList::remove(int position)
{
    const RecordEntry removed = entryAt(position);
    const std::size_t textSize = textsEnd(position) - removed.texts;
    const std::size_t wrongSize = wrongEnd(position) - removed.wrong;
    m_texts.erase(removed.texts, textSize);
    m_wrong.erase(m_wrong.begin() + static_cast<std::ptrdiff_t>(removed.wrong),
                  m_wrong.begin() + static_cast<std::ptrdiff_t>(removed.wrong + wrongSize));
    m_entries.erase(m_entries.begin() + position);
    for (auto entry = m_entries.begin() + position; entry != m_entries.end(); ++entry) {
        entry->texts -= textSize;
        entry->wrong -= wrongSize;
    }
}

std::string TestRecordList::encode() const
{
    // Each record is its texts and wrong positions and 10 bytes of numbers; the buffer is made
    // once at its size and filled in place.
    std::string bytes(encodedSize(), '\0');
    char *at = Detail::putInt16(bytes.data(), static_cast<std::int16_t>(count()));
    for (int position = 0; position < count(); ++position) {
        const RecordEntry &entry = entryAt(position);
        at = Detail::putInt32(at, entry.employeeNumber);
        at = std::copy(m_texts.data() + entry.texts, m_texts.data() + textsEnd(position), at);
        at = Detail::putInt32(at, entry.totalTime);
        const std::span<const std::int16_t> wrong = wrongQuestions(position);
        at = Detail::putInt16(at, static_cast<std::int16_t>(wrong.size()));
        for (const std::int16_t question : wrong)
            at = Detail::putInt16(at, question);
    }
    return bytes;
}

std::vector<TestRecord> TestRecordList::records() const
{
    std::vector<TestRecord> records;
    records.reserve(m_entries.size());
    for (int position = 0; position < count(); ++position)
        records.push_back(at(position));
    return records;
}

} // namespace ExamData
