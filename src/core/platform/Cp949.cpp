#include "core/platform/Cp949.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace quib::cp949 {

namespace {
bool isAscii(std::string_view bytes) {
    for (unsigned char c : bytes)
        if (c >= 0x80) return false;
    return true;
}

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// True when the text ends in the first byte of a two-byte character.  The converter holds such
// a byte back waiting for its partner, and would drop it silently.
bool endsInLoneLeadByte(std::string_view bytes) {
    bool lone = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (!isLeadByte(static_cast<unsigned char>(bytes[i]))) continue;
        if (i + 1 == bytes.size()) {
            lone = true;
            break;
        }
        ++i;  // the pair is the converter's to judge
    }
    return lone;
}
}  // namespace

QString toUnicode(std::string_view bytes) {
    // Most protocol text is ASCII; skip the converter for it.
    if (isAscii(bytes)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    QStringDecoder decoder("windows-949");
    QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (endsInLoneLeadByte(bytes)) text.append(QChar::ReplacementCharacter);
    return text;
}

std::string fromUnicode(QStringView text) {
    // The converter writes one "?" for each character the code page cannot hold (a surrogate
    // pair or a lone surrogate included).
    QStringEncoder encoder("windows-949");
    QByteArray bytes = encoder.encode(text);
    return std::string(bytes.constData(), size_t(bytes.size()));
}

std::string fromUtf8(std::string_view utf8) {
    return fromUnicode(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

namespace {
// Bytes of the character starting at `at`.
size_t charWidth(std::string_view text, size_t at) {
    return isLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size() ? 2 : 1;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
}  // namespace

size_t prefixLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text.size();  // nothing to cut, no character to split
    size_t at = 0;
    while (at < text.size()) {
        const size_t width = charWidth(text, at);
        if (at + width > maxBytes) break;
        at += width;
    }
    return at;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (size_t at = 0; at < prefix.size();) {
        const size_t width = charWidth(prefix, at);
        if (width == 2) {
            if (text[at] != prefix[at] || text[at + 1] != prefix[at + 1]) return false;
        } else if (asciiLower(text[at]) != asciiLower(prefix[at])) {
            return false;
        }
        at += width;
    }
    return true;
}

std::string foldCase(std::string_view text) {
    std::string folded(text);
    for (size_t at = 0; at < folded.size();) {
        const size_t width = charWidth(text, at);
        if (width == 1) folded[at] = asciiLower(folded[at]);
        at += width;
    }
    return folded;
}

bool containsIgnoringCase(std::string_view text, std::string_view needle) {
    if (needle.empty()) return true;
    for (size_t at = 0; at + needle.size() <= text.size(); at += charWidth(text, at))
        if (startsWithIgnoringCase(text.substr(at), needle)) return true;
    return false;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && startsWithIgnoringCase(a, b);
}

}  // namespace quib::cp949
