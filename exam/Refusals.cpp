/*
 * Builds the messages for an exam that cannot start or a result that could not be saved. The box
 * stays at None unless the sign-in input is to blame. Reasons are set into the middle of a
 * sentence with the punctuation supplied here, so they should arrive without a full stop, as
 * reasonOf leaves them.
 */
#include "Refusals.h"

namespace ExamEngine::Refusals {

Refusal begunAlready()
{
    return {"The exam has begun already."};
}

Refusal employeeNumber()
{
    // The 6 is EmployeeNumberLength of Sitting.h written out, so the two must change together; the
    // same goes for NameLength and the 15 in names.
    return {"Please put in your 6 digit employee number.", Refusal::Box::EmployeeNumber};
}

// One text covers both name fields, so the box passed in is what tells which of them to correct.
Refusal names(Refusal::Box box)
{
    return {"Please put in your first and last name (both fields may be no larger than 15 characters).", box};
}

// A name is recorded exactly as typed or not at all: a character the results file cannot hold
// would otherwise be stored as "?".
Refusal unkeptCharacters(const std::string &characters, Refusal::Box box)
{
    // The list goes in as it stands, already quoted and separated by commas.
    return {"These characters of your name cannot be stored: " + characters
                + ". Please type the name without them, for example with the plain letter instead.",
            box};
}

// Nobody should sit an exam only to learn at the summary that the result cannot be kept.
Refusal resultsNotWritable(const std::string &reason, const ExamData::DataFolderPath &folder)
{
    return {"The exam cannot start, because your result could not be saved: " + reason
            + ". The results are kept in the folder " + folder.native()
            + "; the administrator can give you access to it."};
}

Refusal noRoom(const std::string &reason)
{
    return {"The exam cannot start, because there is no room for your result: " + reason
            + ". The administrator can make room by deleting old results in Resultor."};
}

Refusal bankNotRead(const std::string &reason)
{
    return {"The question bank could not be read, so the exam cannot start: " + reason + "."};
}

Refusal bankEmpty(const ExamData::DataFolderPath &folder)
{
    return {"The question bank holds no questions, so the exam cannot start. The question bank is kept in "
            "the folder "
            + folder.native() + "; it is made with Quizsmith."};
}

Refusal noCorrectAnswer(int position)
{
    // Positions count from 0 but the message from 1: position 4 reads "Question 5".
    return {"Question " + std::to_string(position + 1)
            + " of the question bank has no valid correct answer, so the exam cannot start."};
}

Refusal anotherSittingOpen()
{
    return {"The exam cannot start, because another exam is open under your user account on this computer. "
            "Finish that exam first: only one exam at a time can be taken under one account."};
}

Refusal sittingsPerDayReached(int limit)
{
    // A limit of 1 reads "1 exam has been begun", a limit of 3 "3 exams have been begun".
    return {"The exam cannot start, because " + std::to_string(limit)
            + (limit == 1 ? " exam has" : " exams have")
            + " been begun under your user account today, the most this installation allows in a day. "
              "Please try again tomorrow, or ask the administrator."};
}

Refusal sittingsNotCounted(const std::string &reason)
{
    return {"The exam cannot start, because the exam recorder cannot count the exams begun under your user "
            "account: "
            + reason + ". Please tell the administrator."};
}

std::string tryAgain(const std::string &reason)
{
    return "Your result could not be saved: " + reason + ". Try again?";
}

std::string reasonOf(const std::exception &error)
{
    std::string reason = error.what();
    // Takes off one full stop only: "Disk full." becomes "Disk full". An empty message fails this
    // test, so pop_back is not called on an empty string.
    if (reason.ends_with('.'))
        reason.pop_back();
    return reason;
}

} // namespace ExamEngine::Refusals
