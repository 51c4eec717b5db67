#pragma once
// The figures of a transfer window as text (CP949 bytes): amounts, percentage, rate and time
// left.  Byte counts are 64-bit; what the window shows for them keeps the program's old format.
#include <cstdint>
#include <string>

namespace quib {

// "1536Bytes (1K)", "3145728Bytes (3M)", "1000Bytes " (below 1 KiB only the digits and
// "Bytes ").
std::string transferSizeText(uint64_t bytes);

// count out of total in whole percent, truncated, at most 100; an empty total is complete.
int transferPercent(uint64_t count, uint64_t total);

// The rate for the bytes moved in one 2-second interval: "750Byte/초", "2KByte/초"; empty
// when nothing moved.
std::string transferRateText(uint64_t bytesInInterval);

// The time left at `bytesPerSecond` (the rate of the last interval) for `position` out of
// `total`: whole seconds of the total minus whole seconds of the position, as in "45초 남음",
// "2분5초 남음", "1시간0분10초 남음", or "3000년" from 60 days on and when the position has
// passed the total.  Empty when the rate is below 1 byte a second.
std::string remainingTimeText(uint64_t total, uint64_t position, uint64_t bytesPerSecond);

// The time text of a number of seconds left (the cases above).
std::string remainingSecondsText(uint64_t seconds);

}  // namespace quib
