#include "ExamRecording.h"
#include "RecorderProtocol.h"
#include "RecorderSetup.h"
#include "ShortDate.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace {

class SteadyClock : public ExamRecorder::RecorderClock {
public:
    std::int64_t milliseconds() const override
    {
        const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
    }
    std::tm today() const override { return ExamRecorder::ShortDate::today(); }
};

} // namespace

// The exam recorder: runs one exam for Questionnaire over its standard input and output, as an
// account of its own in the suite's group, so that examinees outside the group can sit an exam
// without reading the answer key or the results, and without a way to stop it halfway.
int main()
{
    namespace Protocol = ExamRecorder::Protocol;
    ExamRecorder::Setup::cleanProcess();
    std::string problem;
    const std::string dataFolder = ExamRecorder::Setup::prepare(problem);
    if (dataFolder.empty()) {
        std::cerr << "exam-recorder does not run, because " << problem << ".\n";
        return EXIT_FAILURE;
    }

    const SteadyClock clock;
    ExamRecorder::ExamRecording exam(dataFolder, clock);
    Protocol::LineReader requests(STDIN_FILENO, Protocol::MaxRequestSize);
    std::string line;
    for (;;) {
        switch (requests.next(line)) {
        case Protocol::LineReader::Outcome::Line:
            break;
        case Protocol::LineReader::Outcome::End:
            return EXIT_SUCCESS;
        case Protocol::LineReader::Outcome::TooLong:
            Protocol::writeLine(STDOUT_FILENO,
                                Protocol::encode({Protocol::Refused, "the request is too long"}));
            return EXIT_FAILURE;
        case Protocol::LineReader::Outcome::Failed:
            return EXIT_FAILURE;
        }
        const std::optional<Protocol::Message> request = Protocol::decode(line);
        const Protocol::Message reply =
            request ? exam.reply(*request)
                    : Protocol::Message{Protocol::Refused, "the request is not readable"};
        if (!Protocol::writeLine(STDOUT_FILENO, Protocol::encode(reply)))
            return EXIT_FAILURE;
    }
}
