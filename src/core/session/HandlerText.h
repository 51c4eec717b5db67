#pragma once
// Small rules the server-line handlers share for the text of parameters.
#include <string_view>

namespace quib::handlerText {

// Widths of the texts taken from a line (terminating NUL included).
inline constexpr size_t kNickText = 64;
inline constexpr size_t kMessageText = 512;
inline constexpr size_t kRestText = 1024;

// A trailing parameter loses the colon that marks it.  Servers leave the colon out when the
// parameter is one word, and then nothing of the text itself may be lost.
inline std::string_view withoutColon(std::string_view text) {
    if (!text.empty() && text[0] == ':') text.remove_prefix(1);
    return text;
}

inline std::string_view withoutTrailingSpace(std::string_view text) {
    if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace quib::handlerText
