#pragma once
// What the user typed into a box, as the CP949 bytes the program works with, cut to a byte
// budget without splitting a double-byte character.
#include <QStringView>
#include <string>

#include "core/platform/Cp949.h"

namespace quib {

inline std::string typedBytes(QStringView text, size_t maxBytes) {
    std::string bytes = cp949::fromUnicode(text);
    const size_t kept = cp949::prefixLength(bytes, maxBytes);
    bytes.resize(kept);
    return bytes;
}

}  // namespace quib
