#pragma once

#include <QString>

#include <cstdint>

// The whole seconds of a stored time in milliseconds, truncated toward zero (59999 gives 59).
std::int32_t wholeSeconds(std::int32_t milliseconds);

// A duration in whole seconds as "m:ss": minutes neither padded nor capped, seconds padded to two
// characters with "0" (125 gives "2:05", 4500 gives "75:00"). Both divisions truncate toward zero.
QString minutesSecondsText(std::int32_t seconds);

// A duration in whole seconds as "h:mm:ss" (3725 gives "1:02:05"), hours not capped; a negative
// duration, which only a damaged record holds, is the text of its size after a "-".
QString hoursMinutesSecondsText(std::int32_t seconds);
