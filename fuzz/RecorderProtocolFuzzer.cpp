// Any bytes from the recorder's caller, arriving in pieces of any size: every line the reader
// hands out is within its limit and, when readable, is written again as exactly the same line;
// the sitting behind it answers every request, and the results file holds one record at most,
// only after the recorder said it recorded it or once the caller is gone and the sitting begun is
// kept, with its wrong answers among the bank's questions in ascending order.
#include "FuzzFolder.h"

#include "ExamRecording.h"
#include "RecorderProtocol.h"
#include "ResultsFile.h"
#include "SittingClock.h"

#include <algorithm>

namespace Protocol = ExamRecorder::Protocol;

namespace {

// Two questions, Q1 with the answers a to d and b correct, Q2 with e to h and h correct.
constexpr char Bank[] = "\x02\x00"
                        "\x02\x00Q1\x01\x00"
                        "a\x01\x00"
                        "b\x01\x00"
                        "c\x01\x00"
                        "d\x01"
                        "\x02\x00Q2\x01\x00"
                        "e\x01\x00"
                        "f\x01\x00"
                        "g\x01\x00"
                        "h\x03";

// Every look at the clock is a millisecond later.
class CountingClock : public ExamEngine::SittingClock {
public:
    std::int64_t milliseconds() const override { return ++m_now; }
    std::string todayText() const override { return "1/1/2024"; }

private:
    mutable std::int64_t m_now = 0;
};

bool isReply(const std::string &name)
{
    for (const char *known : {Protocol::Question, Protocol::Wrong, Protocol::Summary, Protocol::Recorded,
                              Protocol::NotBegun, Protocol::NotRecorded, Protocol::Refused}) {
        if (name == known)
            return true;
    }
    return false;
}

// Whether the exam said it recorded the result.
bool speak(ExamRecorder::ExamRecording &exam, const std::string &line)
{
    if (line.size() > Protocol::MaxRequestSize)
        FuzzFolder::fail("a line longer than the limit");
    const std::optional<Protocol::Message> request = Protocol::decode(line);
    if (!request)
        return false;
    if (Protocol::encode(*request) != line + "\n")
        FuzzFolder::fail("a line is not written again as it was read");
    const Protocol::Message reply = exam.reply(*request);
    if (reply.empty() || !isReply(reply.front()))
        FuzzFolder::fail("an unknown reply");
    return reply.front() == Protocol::Recorded;
}

void checkStored(const ExamData::DataFolderPath &folder, bool stored)
{
    const auto records = ExamData::ResultsFile::loadTestRecords(folder);
    if (records.has_value() != stored)
        FuzzFolder::fail("a result in the file that was neither recorded nor kept, or one missing");
    if (!records)
        return;
    const std::vector<ExamData::TestRecord> results = records->records();
    if (results.size() != 1)
        FuzzFolder::fail("more than one result of one exam");
    const std::vector<std::int16_t> &wrong = results.front().wrongQuestions;
    if (!std::is_sorted(wrong.begin(), wrong.end())
        || std::adjacent_find(wrong.begin(), wrong.end()) != wrong.end()
        || std::any_of(wrong.begin(), wrong.end(),
                       [](std::int16_t position) { return position < 0 || position > 1; }))
        FuzzFolder::fail("wrong answers that are not the bank's questions in order");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] + 1u;
    const std::string_view bytes = FuzzFolder::bytes(data + 1, size - 1);
    const ExamData::DataFolderPath &folder =
        FuzzFolder::input("questions.dat", std::string_view(Bank, sizeof Bank - 1));

    const CountingClock clock;
    ExamRecorder::ExamRecording exam(folder, clock);
    Protocol::LineBuffer buffer(Protocol::MaxRequestSize);
    bool recorded = false;
    std::string line;
    for (std::size_t start = 0; start < bytes.size(); start += piece) {
        buffer.append(bytes.substr(start, piece));
        Protocol::LineBuffer::Outcome outcome;
        while ((outcome = buffer.take(line)) == Protocol::LineBuffer::Outcome::Line)
            recorded = speak(exam, line) || recorded;
        if (outcome == Protocol::LineBuffer::Outcome::TooLong)
            break;
    }
    // The caller is gone: a sitting begun and not recorded is kept as it stands.
    const bool kept = exam.sitting().endEarly() && !exam.sitting().record();
    checkStored(folder, recorded || kept);
    return 0;
}
