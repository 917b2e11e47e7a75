/*
 * Turns a snapshot of the results into CSV bytes. For the header and then each record, row() joins
 * the fields after csvField() has quoted those that need it. Texts from the results file pass
 * through typedText() first, which replaces control characters and defuses formula starts, so
 * quoting comes last and sees the final text.
 */
#include "ResultsCsv.h"

#include "ExamScore.h"
#include "KeptText.h"
#include "TimeText.h"
#include "WrongTally.h"

#include <QLocale>
#include <QStringList>

namespace {

// The order must match the fields that recordFields() returns, since nothing else ties a heading
// to its column.
const QStringList Header{
    QStringLiteral("Employee number"),
    QStringLiteral("First name"),
    QStringLiteral("Last name"),
    QStringLiteral("Finish date"),
    QStringLiteral("Total time (seconds)"),
    QStringLiteral("Total time (h:mm:ss)"),
    QStringLiteral("Wrong answers"),
    QStringLiteral("Wrong questions"),
    QStringLiteral("Percentage"),
    QStringLiteral("Passed"),
};

// Inner quotes are doubled before the outer ones are added: Smith "Al" becomes "Smith ""Al""".
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Control characters (C0, delete, C1), which an old or a damaged results file may hold in a name,
// would steer the terminal the CSV is written to; each is shown as the replacement character.
QString withoutControls(QString text)
{
    for (QChar &character : text) {
        if (ExamEngine::KeptText::isControl(character.unicode()))
            character = QChar::ReplacementCharacter;
    }
    return text;
}

QString typedText(const std::string &utf8)
{
    const QString text = withoutControls(QString::fromStdString(utf8));
    static const QString FormulaStarts = QStringLiteral("=+-@\t\r");
    // The first character decides alone: =1+1 is written as '=1+1, while 1=1 stays as it is.
    if (!text.isEmpty() && FormulaStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString row(const QStringList &fields)
{
    QStringList row;
    row.reserve(fields.size());
    for (const QString &field : fields)
        row.append(csvField(field));
    return row.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

QStringList recordFields(const ResultsSnapshot &results, const ExamData::TestRecord &record)
{
    // Both time columns come from this one rounded value, so they agree.
    const std::int32_t seconds = wholeSeconds(record.totalTime);
    // Without a percentage the last two fields stay empty, which keeps the number of columns the
    // same in every row.
    const std::optional<double> percent = recordPercent(results, record);
    return {
        employeeNumberText(record.employeeNumber),
        typedText(record.firstName),
        typedText(record.lastName),
        typedText(record.finishDate),
        QString::number(seconds),
        hoursMinutesSecondsText(seconds),
        QString::number(record.wrongCount()),
        wrongQuestionNumbers(record.wrongQuestions),
        percent ? oneDecimalPercentText(*percent, QLocale::c()) : QString(),
        percent ? QLatin1String(isPassed(*percent) ? "yes" : "no") : QString(),
    };
}

} // namespace

QByteArray resultsCsv(const ResultsSnapshot &results, ByteOrderMark mark)
{
    QString text;
    // Encoded as UTF-8 below, the mark becomes the three bytes EF BB BF at the very start.
    if (mark == ByteOrderMark::With)
        text.append(QChar(0xFEFF));
    text.append(row(Header));
    for (const ExamData::TestRecord &record : results.records)
        text.append(row(recordFields(results, record)));
    return text.toUtf8();
}
