/*
 * Measures whether question and answer texts fit their places in the exam window. The checks use
 * the fonts and answer rows that the functions here also hand out, so a window laid out with them
 * agrees with the result. The application object must exist first, as fonts and the style depend
 * on it.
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

constexpr std::array<QRect, 4> AnswerPlaces{
    Twips::Rect(0, 720, 7095, 495),
    Twips::Rect(0, 1200, 7095, 495),
    Twips::Rect(0, 1680, 7095, 495),
    Twips::Rect(0, 2160, 7095, 495),
};

// The part of an answer's row that shows its caption: right of the radio button's circle, and left of
// Go where Go covers the row.
int CaptionWidth(int index)
{
    QRect row = AnswerPlace(index);
    // QRect edges are inclusive, so the last pixel left for the caption is the one before Go's
    // first.
    if (row.intersects(AcceptButtonPlace))
        row.setRight(AcceptButtonPlace.left() - 1);
    QStyleOptionButton option;
    option.rect = row;
    option.fontMetrics = QFontMetrics(AnswerFont());
    return QApplication::style()->subElementRect(QStyle::SE_RadioButtonContents, &option).width();
}

} // namespace

QFont LabelFont()
{
    return QFont(QStringLiteral("Times New Roman"), 12);
}

QRect AnswerPlace(int index)
{
    return AnswerPlaces.at(static_cast<std::size_t>(index));
}

QFont AnswerFont()
{
    return ClassicFont();
}

bool QuestionFits(const QString &text)
{
    // The height is practically unlimited, so the wrapped text reports the height it needs. The
    // width is compared as well, because a single word wider than the place cannot wrap.
    const QRect unbounded(0, 0, QuestionPlace.width(), std::numeric_limits<int>::max() / 2);
    const QRect needed =
        QFontMetrics(LabelFont()).boundingRect(unbounded, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    return needed.height() <= QuestionPlace.height() && needed.width() <= QuestionPlace.width();
}

bool AnswerFits(int index, const QString &text)
{
    return QFontMetrics(AnswerFont()).horizontalAdvance(text) <= CaptionWidth(index);
}

QString AnswerCaption(int index, const QString &text)
{
    if (AnswerFits(index, text))
        return text;
    return QFontMetrics(AnswerFont()).elidedText(text, Qt::ElideRight, CaptionWidth(index));
}

} // namespace ExamScreen
