/*
 * Words what the exam window says about progress, score and refusals. The text methods keep no
 * state of their own: they ask the virtual methods of the class that runs the exam anew on each
 * call, so a line is right only for the moment it was made. The static methods serve the derived
 * classes: inputRefusal checks the typed text before any file is read, and the others turn a
 * reason or a position into the refusal or question to hand back.
 */
#include "ExamFlow.h"

#include "ExamScore.h"
#include "ExamTexts.h"
#include "StorableText.h"

#include <QLocale>

#include <algorithm>

namespace {

using Refusal = ExamFlow::Refusal;

bool isEmployeeNumber(const QString &text)
{
    // Must come first, as the range below would otherwise run past the end of a short text. Only
    // the first six characters are judged: "12345" fails, while "1234567" passes and ExamSession
    // records 123456.
    if (text.size() < ExamFlow::EmployeeNumberLength)
        return false;
    // Compares with the ASCII digits, so digits of other scripts are turned down.
    return std::all_of(text.begin(), text.begin() + ExamFlow::EmployeeNumberLength,
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// A name is recorded exactly as typed or not at all: a character the results file cannot hold
// would otherwise be stored as "?".
std::optional<Refusal> unstorableName(const QString &name, Refusal::Box box)
{
    const QString unkept = StorableText::unkeptCharacters(name);
    if (unkept.isEmpty())
        return std::nullopt;
    return Refusal{QStringLiteral("These characters of your name cannot be stored: %1. Please type "
                                  "the name without them, for example with the plain letter instead.")
                       .arg(StorableText::characterList(unkept)),
                   box};
}

} // namespace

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

std::optional<Refusal> ExamFlow::inputRefusal(const SignInInput &input)
{
    // The checks stop at the first fault, so their order decides which message and box the user
    // gets.
    if (!isEmployeeNumber(input.employeeNumber))
        return Refusal{QStringLiteral("Please put in your 6 digit employee number."),
                       Refusal::Box::EmployeeNumber};
    if (input.lastName.isEmpty() || input.firstName.isEmpty()) {
        return Refusal{QStringLiteral("Please put in your first and last name (both fields may "
                                      "be no larger than 15 characters)."),
                       input.firstName.isEmpty() ? Refusal::Box::FirstName : Refusal::Box::LastName};
    }
    if (auto refusal = unstorableName(input.firstName, Refusal::Box::FirstName))
        return refusal;
    return unstorableName(input.lastName, Refusal::Box::LastName);
}

// Nobody should sit an exam only to learn at the summary that the result cannot be kept.
Refusal ExamFlow::resultsNotWritable(const QString &reason, const QString &folder)
{
    // Both places are filled in one call, so a "%2" inside the reason is not mistaken for the
    // folder's place.
    return Refusal{QStringLiteral("The exam cannot start, because your result could not be saved: %1. "
                                  "The results are kept in the folder %2; the administrator can give "
                                  "you access to it.")
                       .arg(reason, folder)};
}

Refusal ExamFlow::bankNotRead(const QString &reason)
{
    return Refusal{
        QStringLiteral("The question bank could not be read, so the exam cannot start: %1.").arg(reason)};
}

Refusal ExamFlow::bankEmpty()
{
    return Refusal{QStringLiteral("The question bank holds no questions, so the exam cannot start.")};
}

Refusal ExamFlow::noCorrectAnswer(int position)
{
    // Positions count from 0, the message from 1: position 0 is called question 1.
    return Refusal{QStringLiteral("Question %1 of the question bank has no valid correct answer, so the "
                                  "exam cannot start.")
                       .arg(position + 1)};
}

QString ExamFlow::tryAgain(const QString &reason)
{
    return QStringLiteral("Your result could not be saved: %1. Try again?").arg(reason);
}
