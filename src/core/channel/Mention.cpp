#include "core/channel/Mention.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/channel/DisplayEncoding.h"
#include "core/platform/Cp949.h"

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

// Whether the nick's bytes stand anywhere in the text, letters folded, wherever the character
// boundaries fall.  Most lines name nobody; this finds them out with a memchr for each way the
// nick's first letter can be written, instead of a walk through every character.
bool appearsAnywhere(std::string_view text, std::string_view nick, const NameRules& rules) {
    const char first = rules.foldChar(nick[0]);
    // The other case of a letter (and the other of an rfc1459 pair such as [ and {) lies
    // 0x20 away from it.
    char spellings[3] = {first, first, first};
    int count = 1;
    for (int offset : {-0x20, 0x20}) {
        const char other = char(static_cast<unsigned char>(first) + offset);
        if (static_cast<unsigned char>(first) < 0x80 && static_cast<unsigned char>(other) < 0x80 &&
            other != first && rules.foldChar(other) == first)
            spellings[count++] = other;
    }
    const size_t last = text.size() - nick.size();  // the last place the nick can start
    for (int i = 0; i < count; ++i) {
        for (const char* at = text.data();;) {
            const size_t from = size_t(at - text.data());
            if (from > last) break;
            at = static_cast<const char*>(std::memchr(at, spellings[i], last - from + 1));
            if (!at) break;
            size_t matched = 1;
            while (matched < nick.size() &&
                   rules.foldChar(at[matched]) == rules.foldChar(nick[matched]))
                ++matched;
            if (matched == nick.size()) return true;
            ++at;
        }
    }
    return false;
}

}  // namespace

bool Mention::namesNick(std::string_view text, std::string_view nick, const NameRules& rules) {
    if (nick.empty() || nick.size() > text.size()) return false;
    if (!appearsAnywhere(text, nick, rules)) return false;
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

bool Mention::inMessage(const ChatMessage& message, std::string_view ownNick,
                        const std::vector<std::string>& words, const NameRules& rules) {
    if (message.kind != MessageKind::Message && message.kind != MessageKind::Action) return false;
    if (message.own || rules.equal(message.nick, ownNick)) return false;
    const std::string_view text = message.text;
    if (namesNick(text, ownNick, rules)) return true;
    if (words.empty()) return false;
    const bool utf8 = DisplayEncoding::showAsUtf8(text);
    for (const std::string& word : words) {
        if (word.empty()) continue;
        const bool nickLike = std::all_of(word.begin(), word.end(), [](char c) {
            return isNickByte(static_cast<unsigned char>(c));
        });
        if (nickLike) {
            if (namesNick(text, word, rules)) return true;
            continue;
        }
        const std::string spelled = utf8 ? cp949::toUnicode(word).toUtf8().toStdString() : word;
        if (text.find(spelled) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace quib
