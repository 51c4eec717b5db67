/*
 * Decides how received bytes are read for display and for widgets: strictly valid UTF-8 holding a
 * multi-byte sequence is read as UTF-8, and everything else as CP949. showAsUtf8 is the one test
 * the other functions rest on. asUtf8 merges mixed pieces into one UTF-8 string, and toShownBytes
 * writes our own text in whichever form reads back unchanged.
 */
#include "core/channel/DisplayEncoding.h"

#include <cstdint>

#include "core/platform/Cp949.h"

namespace quib {

QString DisplayEncoding::toUnicode(std::string_view bytes) {
    if (showAsUtf8(bytes)) return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return cp949::toUnicode(bytes);
}

bool DisplayEncoding::showAsUtf8(std::string_view bytes) {
    bool multiByte = false;
    size_t at = 0;
    while (at < bytes.size()) {
        const uint8_t lead = uint8_t(bytes[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        size_t length = 0;
        uint32_t lowest = 0;  // the smallest code point this length may carry
        uint32_t point = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            lowest = 0x80;
            point = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            lowest = 0x800;
            point = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            lowest = 0x10000;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (at + length > bytes.size()) return false;
        for (size_t i = 1; i < length; ++i) {
            const uint8_t next = uint8_t(bytes[at + i]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // E.g. E0 80 80 decodes to 0, which is below 0x800, so this overlong form is refused.
        if (point < lowest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        multiByte = true;
        at += length;
    }
    return multiByte;
}

std::string DisplayEncoding::asUtf8(std::string_view bytes) {
    bool ascii = true;
    for (unsigned char c : bytes)
        if (c >= 0x80) ascii = false;
    if (ascii || showAsUtf8(bytes)) return std::string(bytes);
    const QByteArray utf8 = cp949::toUnicode(bytes).toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

std::string DisplayEncoding::toShownBytes(const QString& text) {
    std::string bytes = cp949::fromUnicode(text);
    // The round trip is the test: if any character fails to come back from CP949, the whole text
    // goes out as UTF-8.
    if (cp949::toUnicode(bytes) == text) return bytes;
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

}  // namespace quib
