#include "ResultsCsv.h"

#include "ExamScore.h"
#include "TimeText.h"
#include "WrongTally.h"

#include <QLocale>
#include <QStringList>

namespace {

const QStringList Header{
    QStringLiteral("Employee number"), QStringLiteral("First name"), QStringLiteral("Last name"),
    QStringLiteral("Finish date"), QStringLiteral("Total time (seconds)"), QStringLiteral("Total time (h:mm:ss)"),
    QStringLiteral("Wrong answers"), QStringLiteral("Wrong questions"), QStringLiteral("Percentage"),
    QStringLiteral("Passed"),
};

QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TypedText(const std::string &utf8)
{
    const QString text = QString::fromStdString(utf8);
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString Row(const QStringList &fields)
{
    QStringList row;
    row.reserve(fields.size());
    for (const QString &field : fields)
        row.append(CsvField(field));
    return row.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

QStringList RecordFields(const ResultsSnapshot &results, const ExamData::TestRecord &record)
{
    const std::int32_t seconds = WholeSeconds(record.TotalTime);
    const std::optional<double> percent = RecordPercent(results, record);
    return {
        EmployeeNumberText(record.EmployeeNumber),
        TypedText(record.FirstName),
        TypedText(record.LastName),
        TypedText(record.FinishDate),
        QString::number(seconds),
        HoursMinutesSecondsText(seconds),
        QString::number(record.WrongCount()),
        WrongQuestionNumbers(record.WrongQuestions),
        percent ? PercentText(*percent, QLocale::c()) : QString(),
        percent ? QLatin1String(IsPassed(*percent) ? "yes" : "no") : QString(),
    };
}

} // namespace

QByteArray ResultsCsv(const ResultsSnapshot &results, ByteOrderMark mark)
{
    QString text;
    if (mark == ByteOrderMark::With)
        text.append(QChar(0xFEFF));
    text.append(Row(Header));
    for (const ExamData::TestRecord &record : results.Records)
        text.append(Row(RecordFields(results, record)));
    return text.toUtf8();
}
