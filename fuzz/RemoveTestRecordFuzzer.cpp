// Any file contents: RemoveTestRecord refuses a damaged file and a record that is not the one the
// caller saw without changing a byte, and a removal leaves every other record byte-identical.
#include "FuzzFolder.h"

#include "CodePage.h"
#include "DataFileError.h"
#include "ResultsFile.h"

#include <numeric>
#include <stdexcept>

using namespace ExamData;

namespace {

std::size_t RecordSize(const TestRecord &record)
{
    return 13 + CodePage::FromUtf8(record.FirstName).size() + CodePage::FromUtf8(record.LastName).size()
           + CodePage::FromUtf8(record.FinishDate).size() + 2 * record.WrongQuestions.size();
}

void ExpectUnchanged(const std::string &folder, std::string_view bytes)
{
    std::string now;
    if (!FuzzFolder::ReadFile(folder, ResultsFile::FileName, now) || now != bytes)
        FuzzFolder::Fail("a refused removal changed the file");
    if (FuzzFolder::Exists(folder, ResultsFile::TemporaryFileName))
        FuzzFolder::Fail("a refused removal left the temporary file");
}

// The file after removing the record at `position`: the count one lower, the other records'
// bytes as they were.
std::string WithoutRecord(std::string_view bytes, const std::vector<TestRecord> &records, std::size_t position)
{
    const auto count = static_cast<std::uint16_t>(records.size() - 1);
    std::string expected{static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)};
    std::size_t offset = 2;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t length = RecordSize(records[i]);
        if (i != position)
            expected.append(bytes.substr(offset, length));
        offset += length;
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = FuzzFolder::Bytes(data, size);
    const std::string &folder = FuzzFolder::Input(ResultsFile::FileName, bytes);

    std::vector<TestRecord> records;
    try {
        records = ResultsFile::LoadTestRecords(folder).value().Records();
    } catch (const DamagedFileError &) {
        try {
            ResultsFile::RemoveTestRecord(folder, 0, TestRecord{});
            FuzzFolder::Fail("a damaged file was accepted for a removal");
        } catch (const DamagedFileError &) {
        }
        ExpectUnchanged(folder, bytes);
        return 0;
    }

    // Positions outside the file and a record that is not the one at the position remove nothing.
    const int count = static_cast<int>(records.size());
    const std::size_t position = records.empty() ? 0 : std::accumulate(bytes.begin(), bytes.end(), 0u) % records.size();
    TestRecord other = records.empty() ? TestRecord{} : records[position];
    other.EmployeeNumber ^= 1;
    for (const auto &[at, expected] : {std::pair{-1, other}, std::pair{count, other}, std::pair{static_cast<int>(position), other}}) {
        try {
            const auto result = ResultsFile::RemoveTestRecord(folder, at, expected);
            if (result.Outcome == ResultsFile::RemoveOutcome::Removed)
                FuzzFolder::Fail("a record was removed that the caller did not see");
            if (result.Outcome == ResultsFile::RemoveOutcome::RecordMoved && result.Records.Records() != records)
                FuzzFolder::Fail("a refused removal returned other records");
        } catch (const DataFileError &) {
        } catch (const std::logic_error &) {
        }
        ExpectUnchanged(folder, bytes);
    }
    if (records.empty())
        return 0;

    const auto result = ResultsFile::RemoveTestRecord(folder, static_cast<int>(position), records[position]);
    if (result.Outcome != ResultsFile::RemoveOutcome::Removed)
        FuzzFolder::Fail("the record the caller saw was not removed");
    std::vector<TestRecord> kept = records;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(position));
    if (result.Records.Records() != kept)
        FuzzFolder::Fail("the removal returned other records than those kept");
    if (FuzzFolder::Exists(folder, ResultsFile::TemporaryFileName))
        FuzzFolder::Fail("the removal left the temporary file");
    std::string now;
    if (kept.empty()) {
        if (FuzzFolder::Exists(folder, ResultsFile::FileName))
            FuzzFolder::Fail("removing the only record left the file");
    } else if (!FuzzFolder::ReadFile(folder, ResultsFile::FileName, now) || now != WithoutRecord(bytes, records, position)) {
        FuzzFolder::Fail("the kept records are not byte-identical");
    }
    return 0;
}
