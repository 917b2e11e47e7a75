#pragma once

#include "ResultsSnapshot.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>

class QPagedPaintDevice;

// The printable report of the results as a PDF of A4 pages: the date, the number of results and
// how many passed, a bar chart of the wrong answers per question, the ten most-missed questions
// with their texts, a table of all results, and the item statistics' questions to look at.
// Every page carries its number. `today` and `locale` give the date and the number format;
// `results` needs the question texts, and names the period it was chosen for.
QByteArray resultsReport(const ResultsSnapshot &results, QDate today, const QLocale &locale);

// The same pages on `device`, a PDF writer or a printer: A4 pages, made smaller as a whole where
// the device's pages are smaller. A printer is to be set to paint on the full page.
void paintResultsReport(QPagedPaintDevice &device, const ResultsSnapshot &results, QDate today,
                        const QLocale &locale);
