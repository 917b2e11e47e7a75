#pragma once

#include "DataFolderPath.h"
#include "TestRecordList.h"

#include <QStringList>

#include <cstdint>
#include <string>

// The results as the results window holds them, without a window: the question count and the
// records read from the data files, and the removal of one record. Each operation says whether
// the lists show the records afterwards and which messages the user is to read, in their order.
class ResultsBook {
public:
    struct Change {
        // False when the lists stay empty: the results file is absent or unreadable, or its last
        // record was just removed (the details then keep showing it).
        bool listed = false;
        QStringList messages;
    };

    explicit ResultsBook(ExamData::DataFolderPath dataFolder);

    // Reads the bank's question count and the records.
    Change load();
    // Removes the record at `position` of those held, as they were read, so that a record another
    // program has changed meanwhile is never taken out; afterwards the records are those of the
    // file. With no record at `position` nothing is removed and the file is read anew, so that
    // records stored since appear.
    Change remove(int position);

    const ExamData::TestRecordList &records() const { return m_testRecords; }
    // As questions.dat gives it, or 0 when that file cannot be read.
    std::int16_t bankQuestionCount() const { return m_bankQuestionCount; }

private:
    Change readRecords();
    void readQuestionCount(QStringList &messages);

    const ExamData::DataFolderPath m_dataFolder;
    std::int16_t m_bankQuestionCount = 0;
    // As the file holds them (totalTime in milliseconds).
    ExamData::TestRecordList m_testRecords;
};
