/*
 * Holds the bank's question count and the test records as last read, and takes single records out
 * of the results file. load() reads both data files; remove() changes the results file and then
 * adopts the records it hands back. Both work through callDataFile, whose second function turns a
 * data file error into a message and a fallback value, so the members are set on the failing path
 * too.
 */
#include "ResultsBook.h"

#include "Failures.h"
#include "Messages.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <utility>

ResultsBook::ResultsBook(ExamData::DataFolderPath dataFolder)
    : m_dataFolder(std::move(dataFolder))
{
}

ResultsBook::Change ResultsBook::load()
{
    QStringList messages;
    readQuestionCount(messages);
    Change change = readRecords();
    // The bank is read first, so its messages go ahead of those about the records.
    change.messages = messages + change.messages;
    return change;
}

void ResultsBook::readQuestionCount(QStringList &messages)
{
    callDataFile(
        m_dataFolder, ExamData::QuestionBankFile::FileName,
        [this] { m_bankQuestionCount = ExamData::QuestionBankFile::readQuestionCount(m_dataFolder); },
        [this, &messages](const ExamData::DataFileError &error) {
            // Zero replaces any count from an earlier load, and the records are still read
            // afterwards.
            m_bankQuestionCount = 0;
            messages << errorText(error);
        });
}

// An absent or unreadable file leaves the lists empty.
ResultsBook::Change ResultsBook::readRecords()
{
    Change change;
    callDataFile(
        m_dataFolder, ExamData::ResultsFile::FileName,
        [this, &change] {
            auto records = ExamData::ResultsFile::loadTestRecords(m_dataFolder);
            change.listed = records.has_value();
            m_testRecords = records ? std::move(*records) : ExamData::TestRecordList();
        },
        [this, &change](const ExamData::DataFileError &error) {
            m_testRecords = {};
            change.messages << errorText(error);
        });
    return change;
}

ResultsBook::Change ResultsBook::remove(int position)
{
    if (position < 0 || position >= m_testRecords.count())
        return readRecords();
    using ExamData::ResultsFile::RemoveOutcome;
    // Copied before the call, because the function below assigns m_testRecords anew.
    const ExamData::TestRecord expected = m_testRecords.at(position);
    Change change;
    bool reread = false;
    callDataFile(
        m_dataFolder, ExamData::ResultsFile::FileName,
        [&] {
            auto result = ExamData::ResultsFile::removeTestRecord(m_dataFolder, position, expected);
            // After the only record is gone the lists stay empty and the labels keep its details.
            change.listed = result.outcome == RemoveOutcome::RecordMoved
                            || (result.outcome == RemoveOutcome::Removed && !result.records.empty());
            if (result.outcome == RemoveOutcome::RecordMoved) {
                change.messages << QStringLiteral("This record was not deleted, because another program has "
                                                  "changed the results meanwhile. The lists now show the "
                                                  "results as they are.");
            }
            m_testRecords = change.listed ? std::move(result.records) : ExamData::TestRecordList();
        },
        // A damaged file is not read again; after any other failure the file may be as before.
        [&](const ExamData::DataFileError &error) {
            change.messages << errorText(error);
            // The cast gives null for any error other than DamagedFileError, and null asks for the
            // second read below.
            reread = dynamic_cast<const ExamData::DamagedFileError *>(&error) == nullptr;
            if (!reread)
                m_testRecords = {};
        });
    if (!reread)
        return change;
    // This read may fail as well, so the messages of the removal are kept ahead of its own, while
    // `listed` comes from the read alone.
    Change reading = readRecords();
    reading.messages = change.messages + reading.messages;
    return reading;
}
