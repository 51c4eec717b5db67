#pragma once
// All text inside the program is CP949 bytes; it becomes QString only at a widget.
// Uses Qt's "windows-949" codec: ICU's "CP949" is IBM-949, which encodes some syllables
// differently (똠 is 8C 63 in windows-949 and AF FE in IBM-949).
#include <QString>
#include <string>
#include <string_view>

namespace quib::cp949 {

// Bytes -> text for display.  Invalid sequences become U+FFFD; never splits a character.
QString toUnicode(std::string_view bytes);
// Text typed by the user -> bytes.  Characters CP949 cannot hold become "?".
std::string fromUnicode(QStringView text);
// A Korean literal written in the source as UTF-8 -> CP949 bytes.
std::string fromUtf8(std::string_view utf8);

// Length of the longest prefix of at most maxBytes bytes that does not split a double-byte
// character (a lone lead byte at the very end counts as one byte).
size_t prefixLength(std::string_view text, size_t maxBytes);

// Names compared without regard to ASCII letter case.  The second byte of a double-byte
// character may look like a letter (똠 is 8C 63, "c") and is never folded, so two different
// syllables never count as the same name.
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
// The text with its ASCII letters lowered the same way: two names are equal ignoring case
// exactly when their folded forms are equal byte for byte.
std::string foldCase(std::string_view text);
// Whether `needle` occurs in `text` without regard to ASCII letter case, starting on a
// character of its own: a search for "c" does not find the second byte of 똠.
bool containsIgnoringCase(std::string_view text, std::string_view needle);

}  // namespace quib::cp949
