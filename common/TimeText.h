#pragma once

#include <QString>

#include <cstdint>

// A duration in whole seconds as "m:ss": minutes neither padded nor capped, seconds padded to two
// characters with "0" (125 gives "2:05", 4500 gives "75:00"). Both divisions truncate toward zero.
QString MinutesSecondsText(std::int32_t seconds);
