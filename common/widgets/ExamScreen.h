#pragma once

#include "Twips.h"

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

// How the exam's question screen shows a question and its four answers, in one place for the
// exam window, which lays them out so, and for the question editor, which tells the author what
// will not fit. The window has a fixed size, so a text too long for its place is cut off.
namespace ExamScreen {

// The question, in Label(0): the labels' font, wrapped within the label's place.
inline constexpr QRect QuestionPlace = Twips::rect(120, 120, 6975, 615);
QFont labelFont();

// The answers' radio buttons, in the window's font.
QRect answerPlace(int index);
QFont answerFont();

// Go during the exam ("Accept", "Continue") at its left and top from the sign-in screen; it
// covers the right part of the last answer's row.
inline constexpr QRect AcceptButtonPlace{Twips::toPixels(4440), Twips::toPixels(2160), 161, 41};

bool questionFits(const QString &text);
bool answerFits(int index, const QString &text);

// The caption of answer `index`: the text itself when it fits, else cut with "…" to fit.
QString answerCaption(int index, const QString &text);

} // namespace ExamScreen
