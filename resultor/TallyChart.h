#pragma once

#include <QRectF>

#include <vector>

class QPainter;

// Draws the tally as a bar chart into `area`: one bar per question, the number of wrong answers
// upwards, with the count scale on the left and question numbers below. Many questions thin the
// bars out: where several share one column of `minimumBar` width, the column shows the highest
// of them, so that no peak disappears; the question numbers then stand at every n-th question.
// `millimetre` is the painter's units per millimetre.
void drawTallyChart(QPainter &painter, const QRectF &area, const std::vector<int> &tally, double millimetre);
