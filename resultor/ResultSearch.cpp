/*
 * Matches records against what was typed and steps through the matches. The query and each
 * record's names pass through the same foldedText(), so a plain substring test ignores case and
 * accents. findResult() tests every record on each call and keeps nothing between calls; the
 * caller's `from` alone says where the search stands.
 */
#include "ResultSearch.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

ResultQuery::ResultQuery(const QString &text)
    : m_name(foldedText(text.simplified()))
{
    // Nine digits at most keep toInt() within 32 bits: 999999999 fits, while a longer number is
    // searched as a name only.
    static const QRegularExpression Digits(QStringLiteral("^\\d{1,9}$"));
    const QString trimmed = text.trimmed();
    if (Digits.match(trimmed).hasMatch())
        m_number = trimmed.toInt();
}

bool ResultQuery::matches(const ExamData::TestRecord &record) const
{
    // Every string contains the empty one, so a blank query would otherwise match every record.
    if (isEmpty())
        return false;
    if (m_number && record.employeeNumber == *m_number)
        return true;
    const QString first = QString::fromStdString(record.firstName);
    const QString last = QString::fromStdString(record.lastName);
    // The line break keeps a match from running over from one form of the name into the other, as
    // simplified() leaves none in the query.
    const QString names =
        foldedText(first + QLatin1Char(' ') + last + QLatin1Char('\n') + last + QStringLiteral(", ") + first);
    return names.contains(m_name);
}

QString foldedText(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        if (!character.isMark())
            folded.append(character);
    }
    return folded.toCaseFolded();
}

SearchOutcome findResult(const ExamData::TestRecordList &records, const ResultQuery &query, int from,
                         SearchDirection direction)
{
    std::vector<int> matching;
    for (int position = 0; position < records.count(); ++position) {
        if (query.matches(records.at(position)))
            matching.push_back(position);
    }
    SearchOutcome outcome;
    outcome.matches = static_cast<int>(matching.size());
    if (matching.empty())
        return outcome;
    const bool forward = direction == SearchDirection::Forward;
    // With matches at 2, 5 and 9, going forward from 5 finds 9 as match 3 of 3, and from 9 wraps
    // to 2; going backward from 2 wraps to 9. Both binary searches need `matching` in ascending
    // order, as the loop above fills it.
    const int start = from >= 0 && from < records.count() ? from : (forward ? -1 : records.count());
    std::size_t index = 0;
    if (forward) {
        const auto next = std::upper_bound(matching.begin(), matching.end(), start);
        index = next == matching.end() ? 0 : static_cast<std::size_t>(next - matching.begin());
    } else {
        const auto next = std::lower_bound(matching.begin(), matching.end(), start);
        index = next == matching.begin() ? matching.size() - 1
                                         : static_cast<std::size_t>(next - matching.begin()) - 1;
    }
    outcome.found = matching[index];
    outcome.ordinal = static_cast<int>(index) + 1;
    return outcome;
}
