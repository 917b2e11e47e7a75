#pragma once

#include "ResultsSnapshot.h"

#include <QByteArray>

enum class ByteOrderMark { Without, With };

// The results as CSV (RFC 4180: fields with a comma, a quote or a line break are quoted, lines end
// in CR LF), UTF-8, one header row and one row per record in file order: employee number with six
// digits, first name, last name, finish date as stored, total time in seconds and as h:mm:ss,
// number of wrong answers, the wrong questions as 1-based numbers, and the percentage with one decimal and
// "yes"/"no" for passed where the score is known (empty otherwise).
// A text that a spreadsheet would take for a formula (it starts with =, +, -, @, a tab or a
// carriage return) is written after a "'", so that opening the file never runs what an
// employee typed as a name. A control character in a text (C0, delete, C1: only an old or damaged
// results file holds one) is written as U+FFFD, so that nothing in the CSV steers the terminal
// it is written to.
QByteArray resultsCsv(const ResultsSnapshot &results, ByteOrderMark mark);
