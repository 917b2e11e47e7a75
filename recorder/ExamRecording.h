#pragma once

#include "RecorderProtocol.h"
#include "Sitting.h"

#include <string>

namespace ExamRecorder {

// One sitting as the recorder runs it for its caller, spoken to in the protocol's requests. The
// sitting holds what the examinee must not have: the bank with its correct answers, the exam's
// time and the result, which it appends itself. Each request is answered by one reply; a request
// that does not fit the sitting at this point is refused and changes nothing.
class ExamRecording {
public:
    ExamRecording(ExamData::DataFolderPath dataFolder, const ExamEngine::SittingClock &clock,
                  ExamEngine::SittingGate *gate = nullptr);

    Protocol::Message reply(const Protocol::Message &request);

    // The sitting, to be kept when its caller is gone.
    ExamEngine::Sitting &sitting() { return m_sitting; }

private:
    Protocol::Message begin(const Protocol::Message &request);
    Protocol::Message answer(const Protocol::Message &request);
    Protocol::Message continueExam(const Protocol::Message &request);
    Protocol::Message record();
    Protocol::Message questionOrSummary() const;
    std::optional<int> currentQuestion(const std::string &field) const;

    ExamEngine::Sitting m_sitting;
};

} // namespace ExamRecorder
