#include "core/irc/NameRules.h"

namespace quib {

namespace {

char foldByte(char c, CaseMapping mapping) {
    if (c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    if (mapping == CaseMapping::Ascii) return c;
    switch (c) {
        case '[':
            return '{';
        case ']':
            return '}';
        case '\\':
            return '|';
        case '~':
            return mapping == CaseMapping::Rfc1459 ? '^' : c;
        default:
            return c;
    }
}

}  // namespace

std::string NameRules::fold(std::string_view name) const {
    std::string folded(name);
    for (size_t at = 0; at < folded.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(folded[at]);
        if (byte < 0x80) {
            folded[at] = foldByte(folded[at], mapping);
        } else if (!utf8 && byte > 0x80 && byte < 0xFF && at + 1 < folded.size()) {
            ++at;  // a CP949 character: its second byte is no letter of its own
        }
    }
    return folded;
}

char NameRules::foldChar(char c) const {
    return static_cast<unsigned char>(c) < 0x80 ? foldByte(c, mapping) : c;
}

// fold(a) == fold(b), compared as they are walked (every line's sender is compared with our
// nick).
bool NameRules::equal(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) return false;
    for (size_t at = 0; at < a.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(a[at]);
        if (byte < 0x80) {
            if (foldByte(a[at], mapping) != foldByte(b[at], mapping)) return false;
            continue;
        }
        if (a[at] != b[at]) return false;
        if (!utf8 && byte > 0x80 && byte < 0xFF && at + 1 < a.size()) {
            ++at;  // the second byte of a CP949 character, as it is
            if (a[at] != b[at]) return false;
        }
    }
    return true;
}

}  // namespace quib
