#pragma once

#include "TestRecordList.h"

#include <QString>

#include <cstdint>
#include <optional>

// What a trainer types to find a result: an employee number (leading zeros or not), or a part of
// a name, found in the first name, the last name, "first last" and "last, first" alike,
// whatever the case and the accents ("muller" finds "Müller").
class ResultQuery {
public:
    explicit ResultQuery(const QString &text);

    bool isEmpty() const { return m_name.isEmpty(); }
    bool matches(const ExamData::TestRecord &record) const;

private:
    std::optional<std::int32_t> m_number;
    QString m_name;
};

// `text` without case and accents, for comparing names: letters decomposed, their marks
// dropped, then case-folded.
QString foldedText(const QString &text);

enum class SearchDirection { Forward, Backward };

struct SearchOutcome {
    // The position found, or none when no record matches.
    std::optional<int> found;
    // How many records match, and which of them, counted from 1 in file order, was found.
    int matches = 0;
    int ordinal = 0;
};

// The next record after `from` in `direction` that `query` matches, going round past the end (or
// the start) back to `from` itself. A `from` outside the records starts before the first (or,
// going backwards, after the last).
SearchOutcome findResult(const ExamData::TestRecordList &records, const ResultQuery &query, int from,
                         SearchDirection direction);
