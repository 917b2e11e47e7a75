/*
 * Paints a bar chart whose layout follows from the font's metrics and the caller's millimetre, so
 * it keeps its proportions on any device. The count scale is worked out first, because the width
 * of its labels fixes the left edge of the plot; bars, base line and question numbers follow.
 * niceStep sets the intervals of both scales, and columnHeights merges questions when they
 * outnumber the columns. The painter's state is restored on both ways out.
 */
#include "TallyChart.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// The smallest step of 1, 2 or 5 times a power of ten that splits `range` into at most `parts`.
int niceStep(int range, int parts)
{
    // The steps tried are 1, 2, 5, 10, 20 and so on. For a range of 23 in at most 5 parts, 1 needs
    // 23 parts and 2 needs 12, while 5 needs 5 and is taken. `parts` must be at least 1, or no
    // step would ever fit a positive range.
    for (int scale = 1;; scale *= 10) {
        for (const int factor : {1, 2, 5}) {
            const int step = factor * scale;
            if ((range + step - 1) / step <= parts)
                return step;
        }
    }
}

// Column i shows the highest count of the questions that fall into it.
std::vector<int> columnHeights(const std::vector<int> &tally, std::size_t columns)
{
    std::vector<int> heights(columns, 0);
    for (std::size_t position = 0; position < tally.size(); ++position) {
        // Multiplying before dividing spreads the questions evenly: with 10 questions in 4
        // columns, positions 0 to 2 share column 0, 3 and 4 column 1, 5 to 7 column 2, and 8 and 9
        // column 3.
        int &height = heights[position * columns / tally.size()];
        height = std::max(height, tally[position]);
    }
    return heights;
}

} // namespace

void drawTallyChart(QPainter &painter, const QRectF &area, const std::vector<int> &tally, double millimetre)
{
    painter.save();
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSizeF(7);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    if (tally.empty()) {
        painter.drawText(area, Qt::AlignCenter,
                         QStringLiteral("There is no question bank, so there is nothing to draw."));
        painter.restore();
        return;
    }

    // At least 1, so that a tally of zeros still gets a scale and nothing is divided by zero.
    const int highest = std::max(1, *std::max_element(tally.begin(), tally.end()));
    const int countStep = niceStep(highest, 5);
    // Rounded up to a whole step, so the uppermost guide line lies on the plot's top edge: 23 with
    // a step of 5 gives 25.
    const int top = (highest + countStep - 1) / countStep * countStep;
    const double scaleWidth = metrics.horizontalAdvance(QString::number(top)) + millimetre * 2;
    const QRectF plot(area.left() + scaleWidth, area.top() + millimetre * 2, area.width() - scaleWidth,
                      area.height() - metrics.height() - millimetre * 4);

    // The count scale with light guide lines.
    painter.setPen(QPen(QColor(200, 200, 200), millimetre * 0.15));
    for (int count = 0; count <= top; count += countStep) {
        const double y = plot.bottom() - plot.height() * count / top;
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(
            QRectF(area.left(), y - metrics.height() / 2, scaleWidth - millimetre, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(count));
        // The label needed a black pen; the next guide line needs the grey one again.
        painter.setPen(QPen(QColor(200, 200, 200), millimetre * 0.15));
    }

    // The bars: one per question, or one per column where questions share one.
    const std::size_t columns =
        std::min(tally.size(), static_cast<std::size_t>(plot.width() / (millimetre * 0.3)));
    // A column is at least 0.3 mm wide, so a plot of 150 mm takes about 500 and 1000 questions
    // share them in pairs.
    const std::vector<int> heights = columnHeights(tally, columns);
    const double columnWidth = plot.width() / static_cast<double>(columns);
    // Bars stand apart only where each question has its own and it is wider than a millimetre;
    // narrower ones touch.
    const double gap = columns == tally.size() && columnWidth > millimetre ? columnWidth * 0.2 : 0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 110, 170));
    for (std::size_t column = 0; column < columns; ++column) {
        const double height = plot.height() * heights[column] / top;
        painter.drawRect(QRectF(plot.left() + columnWidth * column + gap / 2, plot.bottom() - height,
                                columnWidth - gap, height));
    }

    // Question numbers below: 1 and every n-th, as many as fit side by side.
    painter.setPen(QPen(Qt::black, millimetre * 0.2));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    const int count = static_cast<int>(tally.size());
    const double labelWidth = metrics.horizontalAdvance(QString::number(count)) + millimetre * 3;
    // A scale of n steps carries n + 1 numbers, hence one part fewer than the labels that fit.
    const int numberStep = niceStep(count, std::max(1, static_cast<int>(plot.width() / labelWidth) - 1));
    const double questionWidth = plot.width() / count;
    // With a step of 1 the numbers start at 1. With a larger step the start is 0, shown as 1,
    // which gives 1, 5, 10 and not 1, 6, 11.
    for (int number = numberStep == 1 ? 1 : 0; number <= count; number += numberStep) {
        const int shown = std::max(1, number);
        // The middle of the question's own share of the width, which holds even where several
        // questions share a bar.
        const double x = plot.left() + questionWidth * (shown - 0.5);
        painter.drawText(QRectF(x - labelWidth / 2, plot.bottom() + millimetre, labelWidth, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(shown));
    }
    painter.restore();
}
