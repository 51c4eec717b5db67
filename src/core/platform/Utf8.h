#pragma once
// UTF-8 text, for servers that talk it: cutting without splitting a character, and text typed
// by the user in the server's encoding.
#include <QStringView>
#include <string>
#include <string_view>

#include "core/platform/Cp949.h"

namespace quib::utf8 {

// Length of the longest prefix of at most maxBytes bytes that does not end inside a UTF-8
// character (bytes that are no UTF-8 count one each).
inline size_t prefixLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();
    size_t cut = maxBytes;
    // Back over continuation bytes to the character's first byte, at most three.
    for (int back = 0;
         back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) return maxBytes;  // no UTF-8
    return cut;
}

}  // namespace quib::utf8

namespace quib {

// What the user typed, as the bytes the server reads: UTF-8 or CP949.
inline std::string typedForServer(QStringView text, bool utf8) {
    if (!utf8) return cp949::fromUnicode(text);
    return text.toUtf8().toStdString();
}

// The longest prefix of at most maxBytes that ends on a character of the server's encoding.
inline size_t serverPrefixLength(std::string_view text, size_t maxBytes, bool utf8) {
    return utf8 ? utf8::prefixLength(text, maxBytes) : cp949::prefixLength(text, maxBytes);
}

}  // namespace quib
