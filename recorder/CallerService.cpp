/*
 * Runs the exchange with one caller and then settles the sitting. answerRequests takes a line, has
 * the exam answer it and sends that reply before it reads the next. How the loop ended chooses
 * what keepSitting is told and, with the outcome of the keeping, the exit status.
 */
#include "CallerService.h"

#include "CallerPipe.h"
#include "ExamRecording.h"
#include "SittingKeeper.h"

#include <cstdlib>

namespace ExamRecorder {

namespace {

// Why the caller's requests ended.
enum class Ending { InputEnded, CallerGone, Stopped };

Ending answerRequests(CallerPipe &pipe, ExamRecording &exam)
{
    std::string line;
    for (;;) {
        switch (pipe.next(line)) {
        case CallerPipe::Outcome::Line:
            break;
        case CallerPipe::Outcome::End:
            return Ending::InputEnded;
        case CallerPipe::Outcome::TooLong:
            pipe.send(Protocol::encode({Protocol::Refused, "the request is too long"}));
            return Ending::CallerGone;
        case CallerPipe::Outcome::Failed:
            return Ending::CallerGone;
        case CallerPipe::Outcome::Stopped:
            return Ending::Stopped;
        }
        const std::optional<Protocol::Message> request = Protocol::decode(line);
        // An unreadable line is refused and the exchange goes on, unlike a line that is too long,
        // which ends it.
        const Protocol::Message reply =
            request ? exam.reply(*request)
                    : Protocol::Message{Protocol::Refused, "the request is not readable"};
        // send fails alike for a stop and for a lost caller, so the stop flag tells the two apart.
        if (!pipe.send(Protocol::encode(reply)))
            return StopSignals::requested() ? Ending::Stopped : Ending::CallerGone;
    }
}

} // namespace

int serveCaller(CallerPipe &pipe, ExamRecording &exam, RecordLog &log)
{
    const Ending ending = answerRequests(pipe, exam);
    const Kept kept = keepSitting(exam.sitting(), ending == Ending::Stopped ? AfterStop : AfterCallerGone,
                                  log, detachFromCaller);
    return ending == Ending::InputEnded && kept != Kept::Logged ? EXIT_SUCCESS : EXIT_FAILURE;
}

} // namespace ExamRecorder
