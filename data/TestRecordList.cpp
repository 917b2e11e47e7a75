#include "TestRecordList.h"

#include "Bytes.h"
#include "CodePageDetail.h"

#include <algorithm>
#include <initializer_list>

namespace ExamData {

namespace {

// The texts of one record, as they lie in the list's buffer.
struct StoredTexts {
    std::string_view FirstName;
    std::string_view LastName;
    std::string_view FinishDate;
};

StoredTexts SplitTexts(std::string_view texts)
{
    StoredTexts split;
    std::size_t at = 0;
    for (std::string_view *text : {&split.FirstName, &split.LastName, &split.FinishDate}) {
        const std::size_t end = texts.find('\0', at);
        *text = texts.substr(at, end - at);
        at = end + 1;
    }
    return split;
}

} // namespace

std::size_t TestRecordList::TextsEnd(int position) const
{
    return position + 1 < Count() ? EntryAt(position + 1).Texts : texts_.size();
}

std::size_t TestRecordList::WrongEnd(int position) const
{
    return position + 1 < Count() ? EntryAt(position + 1).Wrong : wrong_.size();
}

TestRecord TestRecordList::At(int position) const
{
    const RecordEntry &entry = EntryAt(position);
    const StoredTexts texts =
        SplitTexts(std::string_view(texts_).substr(entry.Texts, TextsEnd(position) - entry.Texts));
    TestRecord record;
    record.EmployeeNumber = entry.EmployeeNumber;
    CodePage::Detail::AppendUtf8(record.FirstName, texts.FirstName);
    CodePage::Detail::AppendUtf8(record.LastName, texts.LastName);
    CodePage::Detail::AppendUtf8(record.FinishDate, texts.FinishDate);
    record.TotalTime = entry.TotalTime;
    const std::span<const std::int16_t> wrong = WrongQuestions(position);
    record.WrongQuestions.assign(wrong.begin(), wrong.end());
    return record;
}

std::span<const std::int16_t> TestRecordList::WrongQuestions(int position) const
{
    const std::size_t start = EntryAt(position).Wrong;
    return std::span<const std::int16_t>(wrong_).subspan(start, WrongEnd(position) - start);
}

void TestRecordList::AppendStored(std::int32_t employeeNumber, std::string_view texts, std::int32_t totalTime,
                                  std::string_view wrongQuestions)
{
    entries_.push_back({employeeNumber, totalTime, texts_.size(), wrong_.size()});
    texts_ += texts;
    const std::size_t start = wrong_.size();
    wrong_.resize(start + wrongQuestions.size() / 2);
    for (std::size_t index = start; index < wrong_.size(); ++index)
        wrong_[index] = Detail::LoadInt16(wrongQuestions.data() + 2 * (index - start));
}

void TestRecordList::Remove(int position)
{
    const RecordEntry removed = EntryAt(position);
    const std::size_t textSize = TextsEnd(position) - removed.Texts;
    const std::size_t wrongSize = WrongEnd(position) - removed.Wrong;
    texts_.erase(removed.Texts, textSize);
    wrong_.erase(wrong_.begin() + static_cast<std::ptrdiff_t>(removed.Wrong),
                 wrong_.begin() + static_cast<std::ptrdiff_t>(removed.Wrong + wrongSize));
    entries_.erase(entries_.begin() + position);
    for (auto entry = entries_.begin() + position; entry != entries_.end(); ++entry) {
        entry->Texts -= textSize;
        entry->Wrong -= wrongSize;
    }
}

std::string TestRecordList::Encode() const
{
    // Each record is its texts and wrong positions and 10 bytes of numbers; the buffer is made
    // once at its size and filled in place.
    std::string bytes(EncodedSize(), '\0');
    char *at = Detail::PutInt16(bytes.data(), static_cast<std::int16_t>(Count()));
    for (int position = 0; position < Count(); ++position) {
        const RecordEntry &entry = EntryAt(position);
        at = Detail::PutInt32(at, entry.EmployeeNumber);
        at = std::copy(texts_.data() + entry.Texts, texts_.data() + TextsEnd(position), at);
        at = Detail::PutInt32(at, entry.TotalTime);
        const std::span<const std::int16_t> wrong = WrongQuestions(position);
        at = Detail::PutInt16(at, static_cast<std::int16_t>(wrong.size()));
        for (const std::int16_t question : wrong)
            at = Detail::PutInt16(at, question);
    }
    return bytes;
}

std::vector<TestRecord> TestRecordList::Records() const
{
    std::vector<TestRecord> records;
    records.reserve(entries_.size());
    for (int position = 0; position < Count(); ++position)
        records.push_back(At(position));
    return records;
}

} // namespace ExamData
