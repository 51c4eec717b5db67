#include "core/channel/Mention.h"

#include <array>

#include "core/channel/DisplayEncoding.h"

namespace quib {

namespace {

// Every line of a channel is looked at, so the nick characters are a table.
constexpr std::array<bool, 256> kNickBytes = [] {
    std::array<bool, 256> table{};
    for (int c = 'a'; c <= 'z'; ++c) table[size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c) table[size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c) table[size_t(c)] = true;
    for (char c : std::string_view("[]\\`_^{|}-")) table[static_cast<unsigned char>(c)] = true;
    return table;
}();

bool isNickByte(unsigned char c) {
    return kNickBytes[c];
}

bool isLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// Bytes of the character at `at`: UTF-8 text is walked by its own sequences, or a space after
// Korean would be taken for the second byte of a CP949 character and hide a nick behind it.
size_t charWidth(std::string_view text, size_t at, bool utf8) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    size_t width = 1;
    if (utf8)
        width = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    else if (isLeadByte(c))
        width = 2;
    return at + width <= text.size() ? width : 1;
}

}  // namespace

bool Mention::namesNick(std::string_view text, std::string_view nick, const NameRules& rules) {
    if (nick.empty()) return false;
    bool afterNickByte = false;  // the character before `at` could end a nick
    const char first = rules.foldChar(nick[0]);
    const bool utf8 = DisplayEncoding::showAsUtf8(text);
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        const size_t width = charWidth(text, at, utf8);
        if (!afterNickByte && rules.foldChar(text[at]) == first && at + nick.size() <= text.size() &&
            rules.equal(text.substr(at, nick.size()), nick)) {
            const size_t end = at + nick.size();
            if (end == text.size() || !isNickByte(static_cast<unsigned char>(text[end])))
                return true;
        }
        // A Korean character before a nick joins it into a longer word.
        afterNickByte = width >= 2 || isNickByte(c);
        at += width;
    }
    return false;
}

bool Mention::inDisplayLine(std::string_view line, std::string_view ownNick,
                            const NameRules& rules) {
    std::string_view from;
    std::string_view text;
    if (line.substr(0, 2) == "\x02<") {
        const size_t close = line.find(">\x02 ", 2);
        if (close == std::string_view::npos) return false;
        from = line.substr(2, close - 2);
        text = line.substr(close + 3);
    } else if (line.substr(0, 4) ==
               "\x03"
               "6* ") {
        const size_t space = line.find(' ', 4);
        if (space == std::string_view::npos) return false;
        from = line.substr(4, space - 4);
        text = line.substr(space + 1);
    } else {
        return false;
    }
    if (rules.equal(from, ownNick)) return false;
    return namesNick(text, ownNick, rules);
}

}  // namespace quib
