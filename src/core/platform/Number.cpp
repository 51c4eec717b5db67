/*
 * Reads leading decimal numbers from text. One reader is signed and saturating; the other is
 * unsigned and wraps.
 */
#include "core/platform/Number.h"

#include <climits>

namespace quib {

int64_t leadingNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        // This is true exactly when value*10+digit would pass INT64_MAX; the value then saturates
        // and the remaining digits are ignored.
        if (value > (INT64_MAX - digit) / 10) {
            value = INT64_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

uint32_t leadingNumberWrapped32(std::string_view text) {
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // There is no whitespace or sign handling, and unsigned arithmetic wraps, so "4294967296"
        // gives 0.
        value = value * 10u + uint32_t(c - '0');
    }
    return value;
}

}  // namespace quib
