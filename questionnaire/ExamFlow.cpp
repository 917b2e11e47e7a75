#include "ExamFlow.h"

#include "ExamScore.h"
#include "ExamTexts.h"

#include <QLocale>

// The question on screen counts as neither right nor wrong yet, also while its correct answer is
// shown; the summary counts the last question as the one on screen.
QString ExamFlow::progressLine() const
{
    const int count = questionCount();
    const int current = currentQuestion();
    switch (stage()) {
    case Stage::SignIn:
        break;
    case Stage::Question:
        // On the third question with one earlier mistake, current is 2 and 2 - 1 = 1 was right.
        return progressLineText(current + 1, count, current - wrongCount(), elapsed());
    case Stage::CorrectAnswerShown:
        // The wrong count already includes the question on screen, which is taken out again: if
        // the third question is the first mistake, 2 - (1 - 1) = 2 were right.
        return progressLineText(current + 1, count, current - (wrongCount() - 1), elapsed());
    case Stage::Summary:
        // Here every question has been judged: 10 questions with 3 wrong give 7 right.
        return progressLineText(count, count, count - wrongCount(), elapsed());
    }
    return {};
}

double ExamFlow::percent() const
{
    return scorePercent(questionCount(), wrongCount());
}

QString ExamFlow::scoreLine() const
{
    // The place %2 is followed by a literal percent sign, so the text 75 appears as "75%".
    return QStringLiteral("Of the %1 questions you have answered, %2% were answered correctly.")
        .arg(questionCount())
        .arg(percentText(percent(), QLocale::system()));
}

QString ExamFlow::verdictLine() const
{
    // Judged on the number itself, not on the text that scoreLine shows.
    return isPassed(percent()) ? QStringLiteral("You have passed this test.")
                               : QStringLiteral("You have not passed this test.");
}

// The employee number is its first six characters; a box never holds more.
ExamEngine::SignIn ExamFlow::signInOf(const SignInInput &input)
{
    return {input.employeeNumber.left(EmployeeNumberLength).toStdString(), input.firstName.toStdString(),
            input.lastName.toStdString()};
}

ExamFlow::Refusal ExamFlow::refusalOf(const ExamEngine::Refusal &refusal)
{
    return {QString::fromStdString(refusal.message), refusal.box};
}

QString ExamFlow::tryAgain(const std::string &reason)
{
    return QString::fromStdString(ExamEngine::Refusals::tryAgain(reason));
}
