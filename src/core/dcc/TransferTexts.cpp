/*
 * Formats the figures of a transfer window as CP949 text: a size with a K or M hint, a truncated
 * percentage, a rate from one 2-second sample and the time left. The Korean words are converted
 * once, on first use, and every call shares them through words(). remainingTimeText turns bytes
 * and rate into whole seconds and hands them to remainingSecondsText, which picks the seconds,
 * minutes or hours form.
 */
#include "core/dcc/TransferTexts.h"

#include <cstdio>

#include "core/platform/Cp949.h"

namespace quib {

namespace {
constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kSixtyDays = 5184000;

// snprintf ignores arguments that a format does not name, so one helper serves formats with one to
// three numbers; an encoding error gives an empty string.
std::string format(const char* format, unsigned long long a, unsigned long long b = 0,
                   unsigned long long c = 0) {
    char text[128];
    const int n = std::snprintf(text, sizeof text, format, a, b, c);
    return std::string(text, n > 0 ? size_t(n) : 0);
}

// The Korean words of the texts, converted to CP949 once.
struct Words {
    std::string secondsLeft = cp949::fromUtf8("초 남음");
    std::string minutes = cp949::fromUtf8("분");
    std::string hours = cp949::fromUtf8("시간");
    std::string year3000 = cp949::fromUtf8("3000년");
    std::string perSecond = cp949::fromUtf8("Byte/초");
    std::string kPerSecond = cp949::fromUtf8("KByte/초");
};
const Words& words() {
    static const Words w;
    return w;
}
}  // namespace

std::string transferSizeText(uint64_t bytes) {
    std::string text = format("%lluBytes ", bytes);
    if (bytes >= kMiB)
        text += format("(%lluM)", bytes / kMiB);
    else if (bytes >= kKiB)
        text += format("(%lluK)", bytes / kKiB);
    return text;
}

int transferPercent(uint64_t count, uint64_t total) {
    if (total == 0 || count >= total) return 100;
    return int(double(count) / double(total) * 100.0);
}

std::string transferRateText(uint64_t bytesInInterval) {
    if (bytesInInterval == 0) return {};
    // The sample spans two seconds, so it is halved: 3000 bytes give 1500 a second, which
    // truncates to 1KByte/초.
    const uint64_t rate = bytesInInterval / 2;
    if (rate < kKiB) return format("%llu", rate) + words().perSecond;
    return format("%llu", rate / kKiB) + words().kPerSecond;
}

std::string remainingTimeText(uint64_t total, uint64_t position, uint64_t bytesPerSecond) {
    if (bytesPerSecond < 1) return {};
    // Two separate truncated divisions, as the figure has always been computed.
    const uint64_t whole = uint64_t(double(total) / double(bytesPerSecond));
    // Example: total 1000, position 450 and rate 100 give 10 and 4, so 6 seconds are left.
    const uint64_t done = uint64_t(double(position) / double(bytesPerSecond));
    // A peer that sent past its announced size leaves a negative time: it shows as the far
    // future, like any time beyond 60 days.
    if (done > whole) return words().year3000;
    return remainingSecondsText(whole - done);
}

std::string remainingSecondsText(uint64_t r) {
    if (r >= kSixtyDays) return words().year3000;
    if (r < 60) return format("%llu", r) + words().secondsLeft;
    if (r < 3600)
        return format("%llu", r / 60) + words().minutes + format("%llu", r % 60) +
               words().secondsLeft;
    // Example: 3610 seconds give 1 hour, 0 minutes and 10 seconds.
    return format("%llu", r / 3600) + words().hours + format("%llu", (r % 3600) / 60) +
           words().minutes + format("%llu", (r % 3600) % 60) + words().secondsLeft;
}

}  // namespace quib
