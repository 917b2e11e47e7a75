/*
 * Finds what is wrong with a question or answer text and shows it on the line edit where it is
 * typed. The two steps are separate: one builds the text of the problems, the other turns that
 * text into a tooltip and a warning icon. No state is kept here, as the icon is found again as a
 * named child of its box.
 */
#include "TextMarks.h"

#include "ExamScreen.h"
#include "StorableText.h"

#include <QAction>
#include <QLineEdit>
#include <QStringList>
#include <QStyle>

namespace TextMarks {

namespace {

const QString MarkName = QStringLiteral("Mark");

bool fitsInExam(int box, const QString &text)
{
    // Answer boxes count from 1 but answerFits counts from 0, so box 3 asks about answer 2.
    return box == 0 ? ExamScreen::questionFits(text) : ExamScreen::answerFits(box - 1, text);
}

QAction &markOf(QLineEdit &box)
{
    if (auto *const existing = box.findChild<QAction *>(MarkName))
        return *existing;
    // The line edit becomes the parent of the action it creates here. That is why findChild finds
    // it next time, and why it is deleted with its box.
    QAction *const mark =
        box.addAction(box.style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
    mark->setObjectName(MarkName);
    return *mark;
}

} // namespace

QString problems(int box, const QString &text)
{
    QStringList problems;
    if (text.isEmpty())
        problems << (box == 0 ? QStringLiteral("The question is empty")
                              : QStringLiteral("The answer is empty"));
    const QString unkept = StorableText::unkeptCharacters(text);
    if (!unkept.isEmpty())
        problems << QStringLiteral("These characters will not be kept: %1")
                        .arg(StorableText::characterList(unkept));
    if (!fitsInExam(box, text))
        problems << QStringLiteral("shows cut off in the exam");
    return problems.join(QLatin1Char('\n'));
}

void show(QLineEdit &box, const QString &problems)
{
    box.setToolTip(problems);
    // A box that never had a problem gets no icon at all. An icon that exists is hidden when the
    // problems are gone and shown again when they return.
    if (problems.isEmpty() && box.findChild<QAction *>(MarkName) == nullptr)
        return;
    QAction &mark = markOf(box);
    mark.setToolTip(problems);
    mark.setVisible(!problems.isEmpty());
}

} // namespace TextMarks
