#pragma once

namespace ExamRecorder {

class CallerPipe;
class ExamRecording;
class RecordLog;

// Answers the caller's requests, one reply each, until the caller is gone (the end of its input, a
// read that fails, a request beyond the limit, a reply it does not take) or the recorder is told
// to stop; then the sitting, once begun, is kept (keepSitting) whatever the caller did. The exit
// status: success only when the caller ended its input and nothing had to be logged.
int serveCaller(CallerPipe &pipe, ExamRecording &exam, RecordLog &log);

} // namespace ExamRecorder
