#pragma once

#include "RecorderProtocol.h"

#include <QString>

#include <optional>

// How a RecorderSession reaches the exam recorder: a process over a pipe (RecorderProcess), or in
// a test the recorder's own requests in the process.
class RecorderLink {
public:
    virtual ~RecorderLink() = default;

    // Starts the recorder unless it runs; why it could not be started, to go inside a sentence.
    virtual std::optional<QString> start() = 0;
    // The recorder's reply to `request`; none when it ended without one, gave one beyond the limit
    // or gave none in time.
    virtual std::optional<ExamRecorder::Protocol::Message>
    ask(const ExamRecorder::Protocol::Message &request) = 0;
    // What the recorder said when it ended, or that it ended without a word.
    virtual QString endedText() = 0;
    // Ends the requests: the recorder keeps the sitting as it stands and ends.
    virtual void close() = 0;
};
