/*
 * Turns seconds since 1970 into CP949 texts in local time. localParts breaks a time into calendar
 * fields with a 12-hour clock. The topic and ban texts print those fields through formats that are
 * built once, on first use. durationText spells a length of time in days, hours, minutes and
 * seconds.
 */
#include "core/session/TimeText.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

struct ClockParts {
    int year, month, day, hour12, minute, second;
    bool afternoon;
};

ClockParts localParts(int64_t seconds) {
    // A server may send any number; beyond the year 9999 either way it reads as the epoch.
    constexpr int64_t kLimit = 253402300799;
    std::tm local{};
    const time_t when = time_t(seconds);
    // A conversion that localtime_r refuses also falls back to the epoch, so the caller always
    // gets the fields of a real date.
    if (seconds > kLimit || seconds < -kLimit || localtime_r(&when, &local) == nullptr) {
        const time_t epoch = 0;
        localtime_r(&epoch, &local);
    }
    ClockParts parts{};
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.afternoon = local.tm_hour >= 12;
    // Hour 0 reads as 12 in the morning and 13 as 1 in the afternoon; 12 stays 12, with afternoon
    // set.
    parts.hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    return parts;
}

struct Texts {
    std::string morning = cp949::fromUtf8("오전");
    std::string afternoon = cp949::fromUtf8("오후");
    std::string topicFormat = cp949::fromUtf8("%d년%d월%d일 %s%d시%d분%d초");
    std::string banFormat = cp949::fromUtf8("%d월%d일 %s%d시%d분");
};

const Texts& texts() {
    // Built on the first call, so each conversion from UTF-8 happens only once.
    static const Texts built;
    return built;
}

}  // namespace

std::string topicTimeText(int64_t secondsSince1970) {
    const ClockParts p = localParts(secondsSince1970);
    const Texts& t = texts();
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, t.topicFormat.c_str(), p.year, p.month,
                                p.day, (p.afternoon ? t.afternoon : t.morning).c_str(), p.hour12,
                                p.minute, p.second);
    // snprintf reports the untruncated length, or a negative number on error; clamping keeps the
    // string within the bytes actually written.
    return std::string(buffer, size_t(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

std::string banTimeText(int64_t secondsSince1970) {
    const ClockParts p = localParts(secondsSince1970);
    const Texts& t = texts();
    char buffer[96];
    const int n =
        std::snprintf(buffer, sizeof buffer, t.banFormat.c_str(), p.month, p.day,
                      (p.afternoon ? t.afternoon : t.morning).c_str(), p.hour12, p.minute);
    return std::string(buffer, size_t(std::clamp(n, 0, int(sizeof buffer) - 1)));
}

}  // namespace quib

namespace quib {

std::string durationText(int64_t seconds) {
    // A negative duration reads as none, which gives the seconds unit alone with 0.
    if (seconds < 0) seconds = 0;
    static const std::string day = cp949::fromUtf8("일"), hour = cp949::fromUtf8("시간"),
                             minute = cp949::fromUtf8("분"), second = cp949::fromUtf8("초");
    const int64_t parts[] = {seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60};
    const std::string* units[] = {&day, &hour, &minute, &second};
    std::string out;
    for (size_t i = 0; i < 4; ++i) {
        // Leading zero units are skipped, but seconds (i == 3) is always printed; zeros after the
        // first shown unit stay, e.g. 90061 gives 1 day 1 hour 1 minute 1 second, and 3600 gives 1
        // hour 0 minutes 0 seconds.
        if (out.empty() && parts[i] == 0 && i < 3) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(parts[i]) + *units[i];
    }
    return out;
}

}  // namespace quib
