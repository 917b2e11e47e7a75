#pragma once

#include "ResultsSnapshot.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// How each question of the bank fared in the recorded exams that the bank as it is now can
// score. Only the wrong questions are stored, so a wrong answer is one fact, whichever answer was
// chosen; and a result recorded before the bank changed counts against today's questions.
struct QuestionStatistics {
    // The question's position in the bank.
    int position = 0;
    // Exams counted, and how many of them answered the question wrongly.
    int exams = 0;
    int wrong = 0;
    // The share of the counted exams that answered the question right, 0 to 1.
    double facility = 0;
    // The corrected item-total correlation: the correlation of the question's right (1) or wrong
    // (0) with the number of the other questions answered right. None when either side does not
    // vary, as when every exam answered the question alike.
    std::optional<double> discrimination;

    bool tooEasy() const;
    bool tooHard() const;
    // The exams that did worse overall answered it right more often: most often the answer
    // marked correct is not the right one.
    bool pointsAtKey() const;
    // A discrimination from 0 up to PoorDiscrimination.
    bool separatesPoorly() const;
    bool flagged() const { return tooEasy() || tooHard() || pointsAtKey() || separatesPoorly(); }

    bool operator==(const QuestionStatistics &) const = default;
};

// A question that more exams than this share answered right tells little about anyone.
inline constexpr double EasyFacility = 0.9;
// A question that fewer exams than this share answered right may be wrongly keyed or unclear.
inline constexpr double HardFacility = 0.2;
// A discrimination below this means the question hardly tells strong exams from weak ones.
inline constexpr double PoorDiscrimination = 0.2;

// One entry per question of the bank, the questions to look at first: those flagged, the lowest
// discrimination first (a question without one counts as 0), then the facility farthest from the
// band between the two thresholds; then the others. Ties keep the bank's order. No question when
// no exam can be scored.
std::vector<QuestionStatistics> itemStatistics(const ResultsSnapshot &results);

// Why the question is flagged, joined by commas, the reason to check the key first (see
// KeyFlagText), then "too easy", "too hard" and "low discrimination"; empty when it is not.
QString flagsText(const QuestionStatistics &question);

// The flag of a negative discrimination.
inline constexpr const char *KeyFlagText =
    "answered right more often by those who did worse overall: check the correct answer";

// What the trainer needs to read them rightly, a sentence each: the thresholds, and what the
// statistics cannot say.
QStringList itemStatisticsNotes();
