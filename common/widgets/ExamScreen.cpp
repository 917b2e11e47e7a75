/*
 * Places the question and its answers on a fixed grid and measures with font metrics whether a
 * text fits there. Whoever paints an answer asks for its caption, which goes through the same
 * width as the fit test, so both agree. Everything is computed on demand from constants, the fonts
 * and the application's style.
 */
#include "ExamScreen.h"

#include "ClassicFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include <array>
#include <limits>

namespace ExamScreen {

namespace {

// In pixels each row is 473 by 33 and starts 32 below the previous one, so neighbours share one
// pixel line.
constexpr std::array<QRect, 4> AnswerPlaces{
    Twips::rect(0, 720, 7095, 495),
    Twips::rect(0, 1200, 7095, 495),
    Twips::rect(0, 1680, 7095, 495),
    Twips::rect(0, 2160, 7095, 495),
};

// The part of an answer's row that shows its caption: right of the radio button's circle, and left of
// Go where Go covers the row.
int captionWidth(int index)
{
    // For index 3 the button starts at x 296, which cuts the row from 473 to 296 pixels.
    QRect row = answerPlace(index);
    if (row.intersects(AcceptButtonPlace))
        row.setRight(AcceptButtonPlace.left() - 1);
    QStyleOptionButton option;
    option.rect = row;
    option.fontMetrics = QFontMetrics(answerFont());
    return QApplication::style()->subElementRect(QStyle::SE_RadioButtonContents, &option).width();
}

} // namespace

QFont labelFont()
{
    return QFont(QStringLiteral("Times New Roman"), 12);
}

QRect answerPlace(int index)
{
    // An index outside 0 to 3 throws, a negative one too, since the cast makes it huge.
    return AnswerPlaces.at(static_cast<std::size_t>(index));
}

QFont answerFont()
{
    return classicFont();
}

bool questionFits(const QString &text)
{
    // Wrapping happens at the place's width with practically endless height, so the true height
    // comes back; halving the maximum keeps sums of coordinates from overflowing.
    const QRect unbounded(0, 0, QuestionPlace.width(), std::numeric_limits<int>::max() / 2);
    const QRect needed =
        QFontMetrics(labelFont())
            .boundingRect(unbounded, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    // The width can still be exceeded by a single word too long to wrap.
    return needed.height() <= QuestionPlace.height() && needed.width() <= QuestionPlace.width();
}

bool answerFits(int index, const QString &text)
{
    return QFontMetrics(answerFont()).horizontalAdvance(text) <= captionWidth(index);
}

QString answerCaption(int index, const QString &text)
{
    if (answerFits(index, text))
        return text;
    return QFontMetrics(answerFont()).elidedText(text, Qt::ElideRight, captionWidth(index));
}

} // namespace ExamScreen
