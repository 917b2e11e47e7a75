// Any file contents: loadTestRecords either reports damage or returns records that, appended one
// by one to a fresh folder, give back exactly the bytes that held them.
#include "FuzzFolder.h"

#include "DataFileError.h"
#include "ResultsFile.h"

using namespace ExamData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = FuzzFolder::bytes(data, size);
    const ExamData::DataFolderPath &input = FuzzFolder::input(ResultsFile::FileName, bytes);
    const ExamData::DataFolderPath &output = FuzzFolder::empty("output");

    // Stays unset when the loader returns nothing, which keeps an absent file apart from one with
    // zero records.
    std::optional<std::vector<TestRecord>> records;
    try {
        if (const auto loaded = ResultsFile::loadTestRecords(input))
            records = loaded->records();
    } catch (const DamagedFileError &error) {
        // An offset equal to size is accepted, since a file cut short can be damaged exactly at
        // its end.
        if (error.offset() > size)
            FuzzFolder::fail("damage reported beyond the end of the file");
        return 0;
    }
    if (!records)
        FuzzFolder::fail("a present file was reported absent");
    if (FuzzFolder::exists(input, ResultsFile::TemporaryFileName))
        FuzzFolder::fail("loading created the temporary file");
    // Without records nothing would be appended, so there would be no output file to compare.
    if (records->empty())
        return 0;

    for (const TestRecord &record : *records)
        ResultsFile::appendTestRecord(output, record);
    std::string written;
    if (!FuzzFolder::readFile(output, ResultsFile::FileName, written))
        FuzzFolder::fail("the appended file is missing");
    // Only the front of the input has to match: if the records fill 30 of 40 bytes, the last 10
    // are not compared. The size test comes first, so longer output is a finding by itself.
    if (written.size() > size || written != bytes.substr(0, written.size()))
        FuzzFolder::fail("the appended records differ from the bytes they were loaded from");
    return 0;
}
