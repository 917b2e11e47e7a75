#pragma once

#include "ExamRecording.h"
#include "QuestionBank.h"
#include "QuestionBankFile.h"
#include "RecorderProtocol.h"
#include "ResultsFile.h"
#include "SittingClock.h"
#include "TestFolder.h"

#include <cstdint>
#include <string>
#include <vector>

// The clock of one test's sitting: it moves, and the day changes, only when the test says so.
class FakeSittingClock : public ExamEngine::SittingClock {
public:
    std::int64_t milliseconds() const override { return now; }
    std::string todayText() const override { return today; }

    std::int64_t now = 1'000'000;
    std::string today = "4/3/2024";
};

// The recorder's exam on a folder of its own, whose bank holds `bank`, on the test's clock.
struct Recording {
    explicit Recording(const ExamData::QuestionBank &bank)
    {
        ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), bank);
    }

    ExamRecorder::Protocol::Message ask(const ExamRecorder::Protocol::Message &request)
    {
        return exam.reply(request);
    }

    // The results the folder holds; none where it holds no results file.
    std::vector<ExamData::TestRecord> stored() const
    {
        const auto list = ExamData::ResultsFile::loadTestRecords(folder.dataFolder());
        return list ? list->records() : std::vector<ExamData::TestRecord>();
    }

    TestFolder folder;
    FakeSittingClock clock;
    ExamRecorder::ExamRecording exam{folder.dataFolder(), clock};
};
