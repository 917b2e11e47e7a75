/*
 * Builds the progress line, dropping the fraction of a second first: 65,999 ms is formatted as 65
 * seconds.
 */
#include "ExamTexts.h"

#include "TimeText.h"

QString progressLineText(int questionNumber, int questionCount, int correctCount,
                         std::int32_t elapsedMilliseconds)
{
    return QStringLiteral("Question %1 of %2: %3 answered correctly. - %4")
        .arg(questionNumber)
        .arg(questionCount)
        .arg(correctCount)
        .arg(minutesSecondsText(elapsedMilliseconds / 1000));
}
