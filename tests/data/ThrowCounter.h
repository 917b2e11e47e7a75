#pragma once

// Counts the exceptions this process throws. The test program that links ThrowCounter.cpp takes
// over __cxa_allocate_exception, through which every throw expression of g++ and clang gets its
// exception object, and hands each call on to the C++ runtime's own.
namespace ThrowCounter {

// How many exceptions were thrown since the program started.
long thrown();

} // namespace ThrowCounter
