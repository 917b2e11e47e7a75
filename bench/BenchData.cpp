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

constexpr std::array<std::string_view, 32> FirstNames = {
    "Ann",    "Bo",      "Christopher", "Dana",   "Émile",  "Fatima",  "George",   "Hannah",
    "Ian",    "Jürgen",  "Karen",       "Luis",   "Maria",  "Nils",    "Océane",   "Patrick",
    "Qing",   "Rebecca", "Søren",       "Thomas", "Ursula", "Valérie", "William",  "Xavier",
    "Yvonne", "Zoë",     "Alexandra",   "Björn",  "Chloé",  "Dmitri",  "Elisabeth", "François",
};

constexpr std::array<std::string_view, 32> LastNames = {
    "Lee",        "Kay",      "Smith",     "Müller",   "O'Brien",   "García",    "Nguyen",  "Johansson",
    "Dubois",     "Rossi",    "Kowalski",  "Andersen", "Fernández", "Schneider", "Martin",  "Okafor",
    "Papadopoulos", "Novak",  "Hernández", "Wójcik",   "Brown",     "Lefèvre",   "Jensen",  "Murphy",
    "Van der Berg", "Ng",     "Castillo",  "Ibáñez",   "Williamson", "Ø",        "Kim",     "Thompson",
};

constexpr std::array<std::string_view, 48> Words = {
    "dose",       "tablet",      "patient",    "mg",          "daily",       "infusion",  "renal",
    "hepatic",    "clearance",   "interaction", "warfarin",   "metoprolol",  "insulin",   "therapy",
    "maximum",    "recommended", "adult",      "children",    "elderly",     "monitoring", "blood",
    "pressure",   "potassium",   "sodium",     "contraindicated", "pregnancy", "oral",     "intravenous",
    "half-life",  "steady",      "state",      "loading",     "µg/kg",       "per",       "hour",
    "which",      "of",          "the",        "following",   "is",          "a",         "common",
    "side",       "effect",      "–",          "café-au-lait", "naïve",      "overdose",
};

std::string Sentence(std::mt19937 &random, int minLength, int maxLength)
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

std::string DateText(std::mt19937 &random)
{
    const int month = std::uniform_int_distribution<int>(1, 12)(random);
    const int day = std::uniform_int_distribution<int>(1, 28)(random);
    const int year = std::uniform_int_distribution<int>(2019, 2025)(random);
    return std::to_string(month) + '/' + std::to_string(day) + '/' + std::to_string(year);
}

} // namespace

void ChooseScale(int &argc, char **argv)
{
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

const Scale &CurrentScale()
{
    return *ChosenScale;
}

std::vector<ExamData::TestRecord> MakeResults(int count, int questionCount)
{
    std::mt19937 random(20240304);
    std::uniform_int_distribution<std::size_t> firstName(0, FirstNames.size() - 1);
    std::uniform_int_distribution<std::size_t> lastName(0, LastNames.size() - 1);
    std::uniform_int_distribution<std::int32_t> employee(1, 999999);
    std::uniform_int_distribution<std::int32_t> secondsPerQuestion(8, 45);
    std::bernoulli_distribution wrong(0.2);

    std::vector<ExamData::TestRecord> records(static_cast<std::size_t>(count));
    for (ExamData::TestRecord &record : records) {
        record.EmployeeNumber = employee(random);
        record.FirstName = FirstNames[firstName(random)];
        record.LastName = LastNames[lastName(random)];
        record.FinishDate = DateText(random);
        record.TotalTime = questionCount * secondsPerQuestion(random) * 1000 + employee(random) % 1000;
        for (int position = 0; position < questionCount; ++position) {
            if (wrong(random))
                record.WrongQuestions.push_back(static_cast<std::int16_t>(position));
        }
    }
    return records;
}

std::vector<ExamData::QuestionRecord> MakeBank(int count)
{
    std::mt19937 random(1732);
    std::uniform_int_distribution<int> correct(0, 3);
    std::vector<ExamData::QuestionRecord> bank(static_cast<std::size_t>(count));
    for (ExamData::QuestionRecord &question : bank) {
        question.QuestionText = Sentence(random, 30, 200) + '?';
        for (std::string &answer : question.AnswerText)
            answer = Sentence(random, 3, 60);
        question.CorrectAnswer = static_cast<std::uint8_t>(correct(random));
    }
    return bank;
}

std::string RecordBytes(const ExamData::TestRecord &record)
{
    return ExamData::Detail::EncodeTestRecord(record, ExamData::ResultsFile::FileName);
}

void WriteResultsFile(const std::string &folder, const std::vector<ExamData::TestRecord> &records)
{
    std::string bytes = ExamData::Detail::EncodeCount(static_cast<std::int16_t>(records.size()));
    for (const ExamData::TestRecord &record : records)
        bytes += RecordBytes(record);
    OverwriteFile(folder + '/' + ExamData::ResultsFile::FileName, bytes);

    const auto loaded = ExamData::ResultsFile::LoadTestRecords(folder);
    if (!loaded || loaded->Records() != records)
        throw std::logic_error("the generated results file does not read back as written");
}

namespace {

DataFiles MakeFiles()
{
    const Scale &scale = CurrentScale();
    DataFiles files;
    files.Records = MakeResults(scale.Results, scale.ResultQuestions);
    files.Bank = MakeBank(scale.Questions);

    const TempFolder folder;
    const std::string results = folder.File(ExamData::ResultsFile::FileName);
    const std::vector<ExamData::TestRecord> allButLast(files.Records.begin(), files.Records.end() - 1);
    WriteResultsFile(folder.Path(), files.Records);
    files.FullResults = ReadBytes(results);
    WriteResultsFile(folder.Path(), allButLast);
    files.ShortResults = ReadBytes(results);

    ExamData::QuestionBankFile::SaveQuestionBank(folder.Path(), files.Bank);
    files.BankBytes = ReadBytes(folder.File(ExamData::QuestionBankFile::FileName));
    return files;
}

} // namespace

const DataFiles &Files()
{
    static const DataFiles files = MakeFiles();
    return files;
}

} // namespace Bench
