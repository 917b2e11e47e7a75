#include "CallerLimits.h"
#include "CallerPipe.h"
#include "CallerService.h"
#include "ExamRecording.h"
#include "RecorderClock.h"
#include "RecorderSetup.h"
#include "SittingKeeper.h"
#include "StopSignals.h"
#include "SystemDate.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace {

int refuseToRun(const std::string &problem)
{
    std::cerr << "exam-recorder does not run, because " << problem << ".\n";
    return EXIT_FAILURE;
}

} // namespace

// The exam recorder: runs one sitting for Questionnaire over its standard input and output, as an
// account of its own in the suite's group, so that examinees can sit an exam without reading the
// answer key or the results, without a way to stop it halfway, and every sitting they begin is
// kept.
int main()
{
    ExamRecorder::Setup::cleanProcess();
    std::string problem;
    const std::optional<ExamData::DataFolderPath> dataFolder = ExamRecorder::Setup::prepare(problem);
    if (!dataFolder)
        return refuseToRun(problem);
    const std::optional<ExamRecorder::CallerKeeping> keeping =
        ExamRecorder::keepingOf(ExamRecorder::Setup::callerId(), problem);
    if (!keeping)
        return refuseToRun(problem);

    const ExamRecorder::StopSignals stop;
    const ExamRecorder::RecorderClock clock(ExamRecorder::SystemDate::pattern());
    ExamRecorder::ExamRecording exam(*dataFolder, clock, keeping->limits.get());
    ExamRecorder::CallerPipe pipe(STDIN_FILENO, STDOUT_FILENO, stop);
    ExamRecorder::SystemLog log;
    return ExamRecorder::serveCaller(pipe, exam, log);
}
