// Any file contents: removeTestRecord refuses a damaged file and a record that is not the one the
// caller saw without changing a byte, and a removal leaves every other record byte-identical.
#include "FuzzFolder.h"

#include "CodePage.h"
#include "DataFileError.h"
#include "ResultsFile.h"

#include <numeric>
#include <stdexcept>

using namespace ExamData;

namespace {

// The bytes one record takes up in the file. The loaded texts are UTF-8, where a character can
// take more bytes than in the code page, so they are converted back before measuring. Texts of 3,
// 5 and 8 bytes with two wrong questions give 13 + 16 + 4 = 33.
std::size_t recordSize(const TestRecord &record)
{
    return 13 + CodePage::fromUtf8(record.firstName).size() + CodePage::fromUtf8(record.lastName).size()
           + CodePage::fromUtf8(record.finishDate).size() + 2 * record.wrongQuestions.size();
}

void expectUnchanged(const ExamData::DataFolderPath &folder, std::string_view bytes)
{
    std::string now;
    // A file that can no longer be read counts as changed too.
    if (!FuzzFolder::readFile(folder, ResultsFile::FileName, now) || now != bytes)
        FuzzFolder::fail("a refused removal changed the file");
    if (FuzzFolder::exists(folder, ResultsFile::TemporaryFileName))
        FuzzFolder::fail("a refused removal left the temporary file");
}

// The file after removing the record at `position`: the count one lower, the other records'
// bytes as they were.
std::string withoutRecord(std::string_view bytes, const std::vector<TestRecord> &records,
                          std::size_t position)
{
    // Needs at least one record, or the subtraction wraps. The count goes out low byte first: 259
    // records leave 258, written as 02 01.
    const auto count = static_cast<std::uint16_t>(records.size() - 1);
    std::string expected{static_cast<char>(count & 0xFF), static_cast<char>(count >> 8)};
    std::size_t offset = 2;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t length = recordSize(records[i]);
        if (i != position)
            expected.append(bytes.substr(offset, length));
        // The offset also moves past the removed record, or the ones after it would be copied from
        // the wrong place. Bytes behind the last record are never copied, so a removal is expected
        // to drop them.
        offset += length;
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = FuzzFolder::bytes(data, size);
    const ExamData::DataFolderPath &folder = FuzzFolder::input(ResultsFile::FileName, bytes);

    std::vector<TestRecord> records;
    try {
        // The input file was just written, so a loader that reports it absent makes value() throw
        // an exception not caught here, which ends the run as well.
        records = ResultsFile::loadTestRecords(folder).value().records();
    } catch (const DamagedFileError &) {
        try {
            // fail aborts and does not throw, so the handler below cannot hide an accepted
            // removal.
            ResultsFile::removeTestRecord(folder, 0, TestRecord{});
            FuzzFolder::fail("a damaged file was accepted for a removal");
        } catch (const DamagedFileError &) {
        }
        expectUnchanged(folder, bytes);
        return 0;
    }

    // Positions outside the file and a record that is not the one at the position remove nothing.
    const int count = static_cast<int>(records.size());
    // The position is derived from the input alone, so a crash file replays the same removal: a
    // byte sum of 17 with 5 records picks position 2.
    const std::size_t position =
        records.empty() ? 0 : std::accumulate(bytes.begin(), bytes.end(), 0u) % records.size();
    TestRecord other = records.empty() ? TestRecord{} : records[position];
    // Flipping the lowest bit always gives another number, 6 becoming 7, so this record cannot
    // equal the one at the position.
    other.employeeNumber ^= 1;
    // One position below the range, one just past the end, and a valid one with the wrong record;
    // without records the last two are both 0.
    for (const auto &[at, expected] :
         {std::pair{-1, other}, std::pair{count, other}, std::pair{static_cast<int>(position), other}}) {
        try {
            const auto result = ResultsFile::removeTestRecord(folder, at, expected);
            if (result.outcome == ResultsFile::RemoveOutcome::Removed)
                FuzzFolder::fail("a record was removed that the caller did not see");
            if (result.outcome == ResultsFile::RemoveOutcome::RecordMoved
                && result.records.records() != records)
                FuzzFolder::fail("a refused removal returned other records");
        } catch (const DataFileError &) {
        } catch (const std::logic_error &) {
        }
        // Checked after every attempt, whether it was refused by an exception or by its outcome.
        expectUnchanged(folder, bytes);
    }
    if (records.empty())
        return 0;

    // The real removal comes last because it changes the file, while the attempts above compare
    // against the untouched input.
    const auto result = ResultsFile::removeTestRecord(folder, static_cast<int>(position), records[position]);
    if (result.outcome != ResultsFile::RemoveOutcome::Removed)
        FuzzFolder::fail("the record the caller saw was not removed");
    std::vector<TestRecord> kept = records;
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(position));
    if (result.records.records() != kept)
        FuzzFolder::fail("the removal returned other records than those kept");
    if (FuzzFolder::exists(folder, ResultsFile::TemporaryFileName))
        FuzzFolder::fail("the removal left the temporary file");
    std::string now;
    if (kept.empty()) {
        if (FuzzFolder::exists(folder, ResultsFile::FileName))
            FuzzFolder::fail("removing the only record left the file");
    } else if (!FuzzFolder::readFile(folder, ResultsFile::FileName, now)
               || now != withoutRecord(bytes, records, position)) {
        FuzzFolder::fail("the kept records are not byte-identical");
    }
    return 0;
}
