#pragma once
// What the user typed into a box, as the CP949 bytes the program works with, cut to a byte
// budget without splitting a double-byte character.
#include <QStringView>
#include <string>

#include "platform/Cp949.h"

namespace quib {

inline std::string typedBytes(QStringView text, size_t maxBytes) {
    std::string bytes = cp949::fromUnicode(text);
    size_t kept = 0;
    while (kept < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[kept]);
        const size_t width = (lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
        if (kept + width > maxBytes) break;
        kept += width;
    }
    bytes.resize(kept);
    return bytes;
}

}  // namespace quib
