#include "core/irc/IrcServer.h"

#include <array>
#include <cstdarg>
#include <cstdio>

namespace quib {

void IrcServer::Send(const char* format, ...) {
    if (!format) return;
    std::array<char, kLineCapacity> line;
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(line.data(), line.size(), format, args);
    va_end(args);
    if (formatted < 0) return;
    // A line that did not fit is still handed on whole up to the capacity; sendLine cuts it.
    const size_t length = std::min(size_t(formatted), line.size() - 1);
    sendLine(std::string_view(line.data(), length));
}

}  // namespace quib
