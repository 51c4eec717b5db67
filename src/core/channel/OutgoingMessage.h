#pragma once
// Cutting typed text into messages that reach the other side whole.  A server relays our
// PRIVMSG with ":nick!user@host " in front and drops or refuses anything over 512 bytes, and a
// Korean character is two bytes on the wire, so a line the command line accepts can be far too
// long.  Each piece keeps to the room the relayed line leaves, is cut at a space near its end
// where there is one, and never inside a CP949 character or a colour code.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

class IrcServer;

class OutgoingMessage {
public:
    // A relayed line, CR LF included.
    static constexpr size_t kRelayedLineLimit = 512;
    // What the server puts between our nick and the command: "!" user "@" host.  We do not
    // know ours, so allow for the longest usual ones (a 12-byte user with its "~" and a 63-byte
    // host name).
    static constexpr size_t kUserHostAllowance = 1 + 12 + 1 + 63;
    // Never less room than this, whatever the nick and target: text is never dropped.
    static constexpr size_t kMinimumRoom = 32;

    // Bytes of text one "PRIVMSG <target> :<wrapper><text>" may carry so that the relayed line
    // stays within the limit; `wrapperBytes` counts what goes around each piece (the attribute
    // prefix, "\x01ACTION " and the closing "\x01").
    static size_t room(std::string_view ownNick, std::string_view target, size_t wrapperBytes);

    // The pieces of `text`, each at most `room` bytes, in order.  A cut at a space drops that
    // one space; an empty text gives no pieces.  `utf8`: the text is UTF-8, cut between its
    // characters instead of CP949's.
    static std::vector<std::string> split(std::string_view text, size_t room, bool utf8 = false);

    // The pieces of `text` for "PRIVMSG <target> :<lead><piece><tail>" sent by `ownNick`.
    static std::vector<std::string> pieces(std::string_view ownNick, std::string_view target,
                                           std::string_view lead, std::string_view text,
                                           std::string_view tail = {}, bool utf8 = false) {
        return split(text, room(ownNick, target, lead.size() + tail.size()), utf8);
    }

    // Sends `text` to `target` as messages, each piece after `lead` (the attribute prefix);
    // returns the pieces sent, for the echo.
    static std::vector<std::string> sendPrivmsg(IrcServer& server, std::string_view target,
                                                std::string_view lead, std::string_view text);
    // The same as CTCP ACTIONs ("\x01ACTION <lead><piece>\x01").
    static std::vector<std::string> sendAction(IrcServer& server, std::string_view target,
                                               std::string_view lead, std::string_view text);
};

}  // namespace quib
