#pragma once

#include <QString>

#include <string>

class QLineEdit;

// What the editor tells the author about a text while it is typed: an empty text, characters that
// questions.dat will not keep, and a text that the exam screen shows cut off.
namespace TextMarks {

// The problems of the text in box `box` (0 the question, 1 to 4 the answers), one per line;
// empty when the exam shows the text as it is.
QString problems(int box, const QString &text);

// Marks the box with a sign at its end and gives it the problems as its tooltip, or takes the
// mark away when there are none.
void show(QLineEdit &box, const QString &problems);

} // namespace TextMarks
