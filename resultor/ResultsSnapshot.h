#pragma once

#include "DataFolderPath.h"
#include "QuestionRecord.h"
#include "ResultsPeriod.h"
#include "TestRecord.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// The recorded results with what the exports need of the bank, read together at one moment.
struct ResultsSnapshot {
    // Questions in the bank; 0 when it is absent or empty, and then no score is known.
    int questionCount = 0;
    // The bank's questions, read only when asked for (their texts go into the report).
    std::vector<ExamData::QuestionRecord> questions;
    // In file order, totalTime in milliseconds as stored.
    std::vector<ExamData::TestRecord> records;
    // The period the records were chosen for (see keepPeriod), and how many records were left
    // out because their finish date does not read as a date.
    ResultsPeriod period;
    int undatedLeftOut = 0;
};

enum class QuestionTexts { Skip, Read };

// Reads questions.dat and teststaken.dat in `dataFolder`; absent files give no questions and no
// records. Throws ExamData::DataFileError.
ResultsSnapshot readResults(const ExamData::DataFolderPath &dataFolder, QuestionTexts texts);

// An employee number with its six digits ("000123"); one out of range, which only a damaged
// record holds, as it is.
QString employeeNumberText(std::int32_t number);

// The text of the question at `position`, empty where the texts were not read.
QString questionText(const ResultsSnapshot &results, int position);

// The record's score against the bank as it is now: known when the bank holds questions and
// every wrong position of the record lies within it.
std::optional<double> recordPercent(const ResultsSnapshot &results, const ExamData::TestRecord &record);
