#pragma once

#include "FileStamp.h"
#include "QuestionBank.h"
#include "RecorderProtocol.h"
#include "TestRecord.h"

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace ExamRecorder {

// Where the recorder takes its time from: a monotonic millisecond count and today's date.
class RecorderClock {
public:
    virtual ~RecorderClock() = default;
    virtual std::int64_t milliseconds() const = 0;
    virtual std::tm today() const = 0;
};

// One exam as the recorder runs it for its caller. It holds what the examinee must not have: the
// bank with its correct answers, the exam's time and the result, which it appends itself. Each
// request is answered by one reply (Protocol); a request that does not fit the exam at this point
// is refused and changes nothing.
class ExamRecording {
public:
    ExamRecording(std::string dataFolder, const RecorderClock &clock);

    Protocol::Message reply(const Protocol::Message &request);

private:
    enum class Stage { SignIn, Question, CorrectAnswerShown, Summary, Recorded };

    Protocol::Message begin(const Protocol::Message &request);
    Protocol::Message answer(const Protocol::Message &request);
    Protocol::Message continueExam(const Protocol::Message &request);
    Protocol::Message record();
    std::optional<Protocol::Message> bankProblem(const ExamData::QuestionBank &bank) const;
    bool isCurrentQuestion(const std::string &field) const;
    Protocol::Message questionOrSummary();
    std::int32_t timeSoFar() const;

    const std::string m_dataFolder;
    const RecorderClock &m_clock;

    Stage m_stage = Stage::SignIn;
    ExamData::QuestionBank m_questions;
    // The folder the bank was read from: the only one where the result may start a results file.
    ExamData::FolderIdentity m_bankFolder;
    int m_currentQuestion = 0;
    ExamData::TestRecord m_result;
    std::string m_datePattern;
    // While the clock runs, the millisecond count at which the exam would have started had it
    // never stopped; while it stands, the exam time so far.
    std::int64_t m_timingStart = 0;
    std::int64_t m_timeTaken = 0;
    bool m_dateWritten = false;
};

} // namespace ExamRecorder
