// Any file contents: LoadTestRecords either reports damage or returns records that, appended one
// by one to a fresh folder, give back exactly the bytes that held them.
#include "FuzzFolder.h"

#include "DataFileError.h"
#include "ResultsFile.h"

using namespace ExamData;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes = FuzzFolder::Bytes(data, size);
    const std::string &input = FuzzFolder::Input(ResultsFile::FileName, bytes);
    const std::string &output = FuzzFolder::Empty("output");

    std::optional<std::vector<TestRecord>> records;
    try {
        if (const auto loaded = ResultsFile::LoadTestRecords(input))
            records = loaded->Records();
    } catch (const DamagedFileError &error) {
        if (error.Offset() > size)
            FuzzFolder::Fail("damage reported beyond the end of the file");
        return 0;
    }
    if (!records)
        FuzzFolder::Fail("a present file was reported absent");
    if (FuzzFolder::Exists(input, ResultsFile::TemporaryFileName))
        FuzzFolder::Fail("loading created the temporary file");
    if (records->empty())
        return 0;

    for (const TestRecord &record : *records)
        ResultsFile::AppendTestRecord(output, record);
    std::string written;
    if (!FuzzFolder::ReadFile(output, ResultsFile::FileName, written))
        FuzzFolder::Fail("the appended file is missing");
    if (written.size() > size || written != bytes.substr(0, written.size()))
        FuzzFolder::Fail("the appended records differ from the bytes they were loaded from");
    return 0;
}
