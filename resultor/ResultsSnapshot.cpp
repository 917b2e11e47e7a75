#include "ResultsSnapshot.h"

#include "ExamScore.h"
#include "QuestionBankFile.h"
#include "ResultsFile.h"

#include <QFile>

#include <algorithm>

ResultsSnapshot ReadResults(const QString &dataFolder, QuestionTexts texts)
{
    const std::string folder = QFile::encodeName(dataFolder).toStdString();
    ResultsSnapshot results;
    if (texts == QuestionTexts::Read) {
        results.Questions = ExamData::QuestionBankFile::LoadQuestionBank(folder).Questions();
        results.QuestionCount = static_cast<int>(results.Questions.size());
    } else {
        results.QuestionCount = ExamData::QuestionBankFile::ReadQuestionCount(folder);
    }
    if (auto records = ExamData::ResultsFile::LoadTestRecords(folder))
        results.Records = records->Records();
    return results;
}

QString EmployeeNumberText(std::int32_t number)
{
    if (number < 0 || number > 999999)
        return QString::number(number);
    return QString::number(number).rightJustified(6, QLatin1Char('0'));
}

std::optional<double> RecordPercent(const ResultsSnapshot &results, const ExamData::TestRecord &record)
{
    const int count = results.QuestionCount;
    const bool fits = std::all_of(record.WrongQuestions.begin(), record.WrongQuestions.end(),
                                  [count](std::int16_t position) { return position >= 0 && position < count; });
    if (count <= 0 || !fits || record.WrongCount() > count)
        return std::nullopt;
    return ScorePercent(count, record.WrongCount());
}
