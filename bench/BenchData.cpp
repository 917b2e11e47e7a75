/*
 * Makes the results and the question bank that the benchmarks measure, both as records and as file
 * bytes. The first call of files() runs makeFiles(), which draws the records from seeded
 * generators, writes them into a temporary folder, reads the bytes back and keeps both until the
 * process ends. chooseScale() therefore has to run before that call: a later choice changes
 * currentScale() but not the data already made.
 */
#include "BenchData.h"

#include "Bytes.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"
#include "ResultsFormat.h"

#include "BenchFiles.h"

#include <array>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string_view>

namespace Bench {

namespace {

const Scale *ChosenScale = &FullScale;

// A name must survive encoding and reading back, or writeResultsFile() throws, so use only
// characters of the data files' code page. The array's size must match the list: missing entries
// would be empty names that still get drawn.
constexpr std::array<std::string_view, 32> FirstNames = {
    "Ann",    "Bo",      "Christopher", "Dana",   "Émile",  "Fatima",  "George",    "Hannah",
    "Ian",    "Jürgen",  "Karen",       "Luis",   "Maria",  "Nils",    "Océane",    "Patrick",
    "Qing",   "Rebecca", "Søren",       "Thomas", "Ursula", "Valérie", "William",   "Xavier",
    "Yvonne", "Zoë",     "Alexandra",   "Björn",  "Chloé",  "Dmitri",  "Elisabeth", "François",
};

constexpr std::array<std::string_view, 32> LastNames = {
    "Lee",          "Kay",   "Smith",     "Müller",   "O'Brien",    "García",    "Nguyen", "Johansson",
    "Dubois",       "Rossi", "Kowalski",  "Andersen", "Fernández",  "Schneider", "Martin", "Okafor",
    "Papadopoulos", "Novak", "Hernández", "Wójcik",   "Brown",      "Lefèvre",   "Jensen", "Murphy",
    "Van der Berg", "Ng",    "Castillo",  "Ibáñez",   "Williamson", "Ø",         "Kim",    "Thompson",
};

constexpr std::array<std::string_view, 48> Words = {
    "dose",
    "tablet",
    "patient",
    "mg",
    "daily",
    "infusion",
    "renal",
    "hepatic",
    "clearance",
    "interaction",
    "warfarin",
    "metoprolol",
    "insulin",
    "therapy",
    "maximum",
    "recommended",
    "adult",
    "children",
    "elderly",
    "monitoring",
    "blood",
    "pressure",
    "potassium",
    "sodium",
    "contraindicated",
    "pregnancy",
    "oral",
    "intravenous",
    "half-life",
    "steady",
    "state",
    "loading",
    "µg/kg",
    "per",
    "hour",
    "which",
    "of",
    "the",
    "following",
    "is",
    "a",
    "common",
    "side",
    "effect",
    "–",
    "café-au-lait",
    "naïve",
    "overdose",
};

// Adds whole words until the text has at least the drawn length, counted in UTF-8 bytes. No word
// is cut, so the result can pass maxLength by up to 15: 199 bytes, a blank and "contraindicated"
// give 215 for a limit of 200.
std::string sentence(std::mt19937 &random, int minLength, int maxLength)
{
    const int length = std::uniform_int_distribution<int>(minLength, maxLength)(random);
    std::uniform_int_distribution<std::size_t> pick(0, Words.size() - 1);
    std::string text;
    while (static_cast<int>(text.size()) < length) {
        if (!text.empty())
            text += ' ';
        text += Words[pick(random)];
    }
    return text;
}

std::string dateText(std::mt19937 &random)
{
    const int month = std::uniform_int_distribution<int>(1, 12)(random);
    // Every month has a day 28, so each date is a real one. Nothing is padded: 3, 7 and 2021 give
    // "3/7/2021".
    const int day = std::uniform_int_distribution<int>(1, 28)(random);
    const int year = std::uniform_int_distribution<int>(2019, 2025)(random);
    return std::to_string(month) + '/' + std::to_string(day) + '/' + std::to_string(year);
}

} // namespace

void chooseScale(int &argc, char **argv)
{
    // Closes the gaps in place: kept never gets ahead of index, so no argument is overwritten
    // before it is looked at. From {program, --small, --x}, --x moves to place 1 and argc becomes
    // 2.
    int kept = 1;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--small") == 0)
            ChosenScale = &SmallScale;
        else
            argv[kept++] = argv[index];
    }
    argc = kept;
    argv[argc] = nullptr;
}

const Scale &currentScale()
{
    return *ChosenScale;
}

std::vector<ExamData::TestRecord> makeResults(int count, int questionCount)
{
    // The sequence of draws is part of the data: adding or moving one changes the records after
    // it.
    std::mt19937 random(20240304);
    std::uniform_int_distribution<std::size_t> firstName(0, FirstNames.size() - 1);
    std::uniform_int_distribution<std::size_t> lastName(0, LastNames.size() - 1);
    std::uniform_int_distribution<std::int32_t> employee(1, 999999);
    std::uniform_int_distribution<std::int32_t> secondsPerQuestion(8, 45);
    std::bernoulli_distribution wrong(0.2);

    std::vector<ExamData::TestRecord> records(static_cast<std::size_t>(count));
    for (ExamData::TestRecord &record : records) {
        record.employeeNumber = employee(random);
        record.firstName = FirstNames[firstName(random)];
        record.lastName = LastNames[lastName(random)];
        record.finishDate = dateText(random);
        // In milliseconds: 100 questions at 45 seconds with a remainder of 999 give 4,500,999. The
        // employee distribution serves here just to get that remainder.
        record.totalTime = questionCount * secondsPerQuestion(random) * 1000 + employee(random) % 1000;
        // One draw per position in rising order, so the list is sorted, without duplicates, and
        // possibly empty.
        for (int position = 0; position < questionCount; ++position) {
            if (wrong(random))
                record.wrongQuestions.push_back(static_cast<std::int16_t>(position));
        }
    }
    return records;
}

std::vector<ExamData::QuestionRecord> makeBank(int count)
{
    std::mt19937 random(1732);
    std::uniform_int_distribution<int> correct(0, 3);
    std::vector<ExamData::QuestionRecord> bank(static_cast<std::size_t>(count));
    for (ExamData::QuestionRecord &question : bank) {
        question.questionText = sentence(random, 30, 200) + '?';
        for (std::string &answer : question.answerText)
            answer = sentence(random, 3, 60);
        question.correctAnswer = static_cast<std::uint8_t>(correct(random));
    }
    return bank;
}

std::string recordBytes(const ExamData::TestRecord &record)
{
    return ExamData::Detail::encodeTestRecord(record, ExamData::ResultsFile::FileName);
}

void writeResultsFile(const ExamData::DataFolderPath &folder,
                      const std::vector<ExamData::TestRecord> &records)
{
    std::string bytes = ExamData::Detail::encodeCount(static_cast<std::int16_t>(records.size()));
    for (const ExamData::TestRecord &record : records)
        bytes += recordBytes(record);
    overwriteFile(folder.resultsFile(), bytes);

    // A failed load and a changed record both throw, before anything is measured on the file.
    const auto loaded = ExamData::ResultsFile::loadTestRecords(folder);
    if (!loaded || loaded->records() != records)
        throw std::logic_error("the generated results file does not read back as written");
}

namespace {

DataFiles makeFiles()
{
    const Scale &scale = currentScale();
    DataFiles files;
    files.records = makeResults(scale.results, scale.resultQuestions);
    files.bank = makeBank(scale.questions);

    const TempFolder folder;
    const std::string results = folder.file(ExamData::ResultsFile::FileName);
    // Needs at least one record, since end() - 1 is not valid for an empty vector.
    const std::vector<ExamData::TestRecord> allButLast(files.records.begin(), files.records.end() - 1);
    // Both versions go to the same path, so the full file has to be read before the shorter one
    // overwrites it.
    writeResultsFile(folder.dataFolder(), files.records);
    files.fullResults = readBytes(results);
    writeResultsFile(folder.dataFolder(), allButLast);
    files.shortResults = readBytes(results);

    ExamData::QuestionBankFile::saveQuestionBank(folder.dataFolder(), files.bank);
    files.bankBytes = readBytes(folder.file(ExamData::QuestionBankFile::FileName));
    return files;
}

} // namespace

const DataFiles &files()
{
    // Built on the first call and shared by all later ones; if makeFiles() throws, the next call
    // tries again.
    static const DataFiles Files = makeFiles();
    return Files;
}

} // namespace Bench
