#pragma once

#include "DataFolderPath.h"

#include <exception>
#include <string>

// Why an exam does not start, and the question after a result that could not be saved: worded
// here once, for the window whoever runs the exam, the program itself or the exam recorder.
namespace ExamEngine {

struct Refusal {
    // The sign-in box to correct; none when the input is not at fault.
    enum class Box { None, EmployeeNumber, FirstName, LastName };
    std::string message;
    Box box = Box::None;

    bool operator==(const Refusal &) const = default;
};

namespace Refusals {

// A second sign-in to a sitting begun.
Refusal begunAlready();

Refusal employeeNumber();
Refusal names(Refusal::Box box);
// `characters`: the list of characterList (KeptText.h).
Refusal unkeptCharacters(const std::string &characters, Refusal::Box box);

// The failures of the data files, given their reason (reasonOf) and the data folder.
Refusal resultsNotWritable(const std::string &reason, const ExamData::DataFolderPath &folder);
Refusal noRoom(const std::string &reason);
Refusal bankNotRead(const std::string &reason);
Refusal bankEmpty(const ExamData::DataFolderPath &folder);
Refusal noCorrectAnswer(int position);

// The limits of one caller, which the exam recorder keeps.
Refusal anotherSittingOpen();
Refusal sittingsPerDayReached(int limit);
Refusal sittingsNotCounted(const std::string &reason);

// The question after a failed save at the summary.
std::string tryAgain(const std::string &reason);

// The sentence of an error, without its full stop, to go inside a longer one.
std::string reasonOf(const std::exception &error);

} // namespace Refusals

} // namespace ExamEngine
