/*
 * Expands a printf-style note whose format is first converted from UTF-8 to CP949, and adds the
 * result to the status log's raw lines.
 */
#include "core/session/StatusNotes.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"

namespace quib {

void appendStatusNote(LineStore& statusLog, const char* formatUtf8, ...) {
    const std::string format = cp949::fromUtf8(formatUtf8);
    char buffer[1024];
    va_list args;
    va_start(args, formatUtf8);
    const int n = std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    va_end(args);
    if (n <= 0) return;
    // vsnprintf returns the untruncated length, so a note longer than 1023 bytes is clamped to
    // what the buffer holds.
    size_t length = std::min(size_t(n), sizeof buffer - 1);
    length = cp949::prefixLength({buffer, length}, length);
    statusLog.appendRaw(std::string_view(buffer, length));
}

}  // namespace quib
