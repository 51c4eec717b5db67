#pragma once
// Which code page a received line is shown in.  Korean networks talk CP949, but some people
// send UTF-8.  Real CP949 Korean is almost never valid UTF-8 (its lead bytes B0-C8 are mostly
// UTF-8 continuation bytes), so a line that is strictly valid UTF-8 and holds at least one
// multi-byte sequence is shown as UTF-8; every other line as CP949.  Only the display changes:
// the bytes themselves are never converted.
#include <QString>
#include <string>
#include <string_view>

namespace quib {

class DisplayEncoding {
public:
    // Strictly valid UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF) with at
    // least one multi-byte sequence.
    static bool showAsUtf8(std::string_view bytes);
    // A name or received text for a widget (a topic, a ban mask, a mode argument) as shown by
    // that rule: UTF-8 when it is, CP949 otherwise.
    static QString toUnicode(std::string_view bytes);
    // A received piece that is shown as UTF-8 keeps its bytes; any other non-ASCII piece is read
    // as CP949 and re-written as UTF-8, so a line built of both reads right as a whole.
    static std::string asUtf8(std::string_view bytes);
    // A line made here (text of ours around a peer's name) as bytes that read back as `text`:
    // CP949 when it has every character, else UTF-8, which the rule above shows as UTF-8.
    static std::string toShownBytes(const QString& text);
};

}  // namespace quib
