#include "core/channel/OutgoingMessage.h"

#include <algorithm>

#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/Utf8.h"

namespace quib {

namespace {

constexpr char kColour = 0x03;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A cut just after a colour byte or inside its digits would leave the digits to the next
// piece, where they would show as text.  Returns where the code starts when `cut` falls inside
// one (0x03, up to two digits, a comma, up to two digits), else `cut`.
size_t beforeColourCode(std::string_view text, size_t cut) {
    const size_t lookBack = std::min<size_t>(cut, 6);
    for (size_t back = 1; back <= lookBack; ++back) {
        const size_t at = cut - back;
        const char c = text[at];
        if (c == kColour) {
            // Only a cut that the code would still have reached counts.
            size_t end = at + 1;
            for (int digits = 0; digits < 2 && end < text.size() && isDigit(text[end]); ++digits)
                ++end;
            if (end < text.size() && text[end] == ',' && end + 1 < text.size() &&
                isDigit(text[end + 1])) {
                ++end;
                for (int digits = 0; digits < 2 && end < text.size() && isDigit(text[end]);
                     ++digits)
                    ++end;
            }
            return end > cut ? at : cut;
        }
        if (!isDigit(c) && c != ',') return cut;
    }
    return cut;
}

}  // namespace

size_t OutgoingMessage::room(std::string_view ownNick, std::string_view target,
                             size_t wrapperBytes) {
    const size_t relayedPrefix = 1 + ownNick.size() + kUserHostAllowance + 1;
    const size_t fixed = 2 /* CR LF */ + relayedPrefix + std::string_view("PRIVMSG ").size() +
                         target.size() + std::string_view(" :").size() + wrapperBytes;
    if (fixed + kMinimumRoom >= kRelayedLineLimit) return kMinimumRoom;
    return kRelayedLineLimit - fixed;
}

std::vector<std::string> OutgoingMessage::split(std::string_view text, size_t room, bool utf8) {
    std::vector<std::string> pieces;
    room = std::max<size_t>(room, utf8 ? 4 : 2);  // a character always fits
    // A space this close to the cut ends the piece there instead.
    const size_t nearEnd = room / 4;
    while (text.size() > room) {
        size_t cut = serverPrefixLength(text, room, utf8);
        const size_t space = text.rfind(' ', cut);
        if (space != std::string_view::npos && space > 0 && space + nearEnd >= cut) {
            // A space is never the second byte of a double-byte character.
            pieces.emplace_back(text.substr(0, space));
            text.remove_prefix(space + 1);
            continue;
        }
        const size_t codeStart = beforeColourCode(text, cut);
        if (codeStart > 0) cut = codeStart;
        pieces.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    if (!text.empty()) pieces.emplace_back(text);
    return pieces;
}

std::vector<std::string> OutgoingMessage::sendPrivmsg(IrcServer& server, std::string_view target,
                                                      std::string_view lead,
                                                      std::string_view text) {
    const std::string to(target);
    const std::string before(lead);
    std::vector<std::string> sent = pieces(server.OwnNick(), target, lead, text, {}, server.utf8());
    for (const std::string& piece : sent)
        server.Send("PRIVMSG %s :%s%s\r\n", to.c_str(), before.c_str(), piece.c_str());
    return sent;
}

std::vector<std::string> OutgoingMessage::sendAction(IrcServer& server, std::string_view target,
                                                     std::string_view lead, std::string_view text) {
    static constexpr std::string_view kOpen =
        "\x01"
        "ACTION ";
    static constexpr std::string_view kClose = "\x01";
    const std::string to(target);
    const std::string before(lead);
    std::vector<std::string> sent =
        split(text, room(server.OwnNick(), target, kOpen.size() + lead.size() + kClose.size()),
              server.utf8());
    for (const std::string& piece : sent)
        server.Send(
            "PRIVMSG %s :\x01"
            "ACTION %s%s\x01\r\n",
            to.c_str(), before.c_str(), piece.c_str());
    return sent;
}

}  // namespace quib
