/*
 * Reads IRCv3 message tags. value() walks the semicolon-separated raw tags to the first entry
 * whose name matches and unescapes its value. serverTime() takes the "time" tag this way, and
 * parseServerTime() turns its ISO-8601 UTC text into milliseconds since the epoch. The date
 * helpers stay local to the file: digits() reads fixed-width fields, isLeap() bounds February and
 * daysFromCivil() counts days.
 */
#include "core/irc/MessageTags.h"

namespace quib::tags {

namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t year, int month, int day) {
    // The year is counted from March, so January and February belong to the year before and a leap
    // day falls at its end.
    year -= month <= 2;
    // Subtracting 399 makes the division round down for negative years; each 400-year era holds
    // 146097 days.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // Days since 1 March: month 3 gives (0 + 2) / 5 = 0, and month 4 gives (153 + 2) / 5 = 31.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the count that 1970-01-01 reaches here, so that date returns 0.
    return era * 146097 + dayOfEra - 719468;
}

bool isLeap(int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Reads `count` digits at `at`; nothing when any is not a digit.
std::optional<int> digits(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size()) return std::nullopt;
    int number = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

}  // namespace

std::string unescape(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        if (++i == raw.size()) break;  // a lone backslash at the end
        switch (raw[i]) {
            case ':':
                out += ';';
                break;
            case 's':
                out += ' ';
                break;
            case 'r':
                out += '\r';
                break;
            case 'n':
                out += '\n';
                break;
            default:
                out += raw[i];
                break;  // "\\" and unknown escapes
        }
    }
    return out;
}

std::optional<std::string> value(std::string_view rawTags, std::string_view key) {
    while (!rawTags.empty()) {
        const size_t end = rawTags.find(';');
        const std::string_view tag = rawTags.substr(0, end);
        const size_t equals = tag.find('=');
        // Compares the whole tag name, so "time" does not match "timex=1". An empty key never
        // matches.
        if (tag.substr(0, equals) == key && !key.empty())
            return equals == std::string_view::npos ? std::string()
                                                    : unescape(tag.substr(equals + 1));
        if (end == std::string_view::npos) break;
        rawTags.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::optional<int64_t> parseServerTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS[.fff...]Z
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text.back() != 'Z')
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2),
               second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (*month < 1 || *month > 12 || *day < 1) return std::nullopt;
    const int monthDays = kDaysIn[*month - 1] + (*month == 2 && isLeap(*year) ? 1 : 0);
    // A second of 60 is accepted for a leap second.
    if (*day > monthDays || *hour > 23 || *minute > 59 || *second > 60) return std::nullopt;
    int millis = 0;
    // What lies between the seconds and the final Z, such as ".123". It is empty when the text is
    // exactly 20 bytes.
    const std::string_view fraction = text.substr(19, text.size() - 20);
    if (!fraction.empty()) {
        if (fraction.front() != '.' || fraction.size() < 2 || fraction.size() > 10)
            return std::nullopt;
        for (size_t i = 1; i < fraction.size(); ++i) {
            if (fraction[i] < '0' || fraction[i] > '9') return std::nullopt;
            // Only the first three digits count: ".5" gives 500 and ".123456" gives 123.
            if (i <= 3) millis += (fraction[i] - '0') * (i == 1 ? 100 : i == 2 ? 10 : 1);
        }
    }
    const int64_t days = daysFromCivil(*year, *month, *day);
    // Example: 1970-01-02T00:00:01.5Z gives (24 * 60) * 60000 + 1000 + 500 = 86401500.
    return ((days * 24 + *hour) * 60 + *minute) * 60000 + int64_t(*second) * 1000 + millis;
}

std::optional<int64_t> serverTime(std::string_view rawTags) {
    if (rawTags.empty()) return std::nullopt;
    const std::optional<std::string> time = value(rawTags, "time");
    if (!time) return std::nullopt;
    return parseServerTime(*time);
}

}  // namespace quib::tags
