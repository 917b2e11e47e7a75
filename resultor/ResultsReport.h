#pragma once

#include "ResultsSnapshot.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>

// The printable report of the results as a PDF of A4 pages: the date, the number of results and
// how many passed, a bar chart of the wrong answers per question, the ten most-missed questions
// with their texts, and a table of all results. Every page carries its number.
// `today` and `locale` give the date and the number format; `results` needs the question texts.
QByteArray resultsReport(const ResultsSnapshot &results, QDate today, const QLocale &locale);
