#pragma once
// What the user reads of each server event: pure functions from the event's typed parts to the
// display line's bytes (CP949, attribute codes included, CR LF at the end).  Received text (nicks,
// channels, reasons) only ever fills a place; no format string is interpreted at run time.  A
// line longer than a display line may be is cut before the character that would not fit whole
// and still ends in CR LF.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/irc/IrcServer.h"
#include "core/irc/TextAttributes.h"

namespace quib::eventText {

using LineBuffer = std::array<char, IrcServer::kLineCapacity>;

// The one rule for a display line too long for its room (IrcServer::kLineCapacity - 1 bytes):
// `data` holds the first min(length, room) bytes of a line `length` bytes long; a longer one is
// cut before the character that would not fit whole and still ends in CR LF.  Returns the
// length kept.
size_t fitDisplayLine(char* data, size_t length);

}  // namespace quib::eventText

namespace quib {

struct ChatMessage;

// The texts of one server's events.  Our Korean words are written in the server's encoding
// (`utf8`: UTF-8, else CP949), so that a line stays one encoding with the names and texts it
// takes as received.
class EventTexts {
public:
    using LineBuffer = eventText::LineBuffer;
    // `nickColours`: someone else's talk in a channel shows the nick in a colour of its own.
    explicit EventTexts(bool utf8 = false, bool nickColours = false)
        : utf8_(utf8), nickColours_(nickColours) {}
    bool utf8() const { return utf8_; }
    // The colour code ("\x03" and two digits) of a nick: the same nick always gets the same
    // one, from colours that read on light and dark backgrounds alike.
    static std::string_view nickColour(std::string_view nick);

    // The display line of a message (any kind but Note, which has none of its own), built in
    // the caller's buffer.
    std::string_view display(const ChatMessage& message, LineBuffer& buffer) const;

    // ---- channel windows ----
    // "<nick> text" with the nick in bold (and in `colour`, a colour code, when given), built in
    // the caller's buffer: the commonest line of all costs no allocation.  The text ends at a
    // NUL, as received text always does.
    std::string_view channelMessage(LineBuffer& buffer, std::string_view nick,
                                    std::string_view text, std::string_view colour = {}) const;
    std::string action(std::string_view nick, std::string_view text) const;
    std::string channelNotice(std::string_view nick, std::string_view text) const;
    std::string ownNickChange(std::string_view oldNick, std::string_view newNick) const;
    std::string nickChange(std::string_view oldNick, std::string_view newNick) const;
    std::string ownJoin(std::string_view channel) const;
    std::string join(std::string_view nick) const;
    // The reason as received (its colon included); nothing: the part gave none.
    std::string part(std::string_view nick, std::optional<std::string_view> reason) const;
    std::string quit(std::string_view nick, std::string_view message) const;  // empty: no message
    // A conversation partner went away (with the words of the away message) or came back.
    std::string awayNow(std::string_view nick, std::string_view message) const;
    std::string backNow(std::string_view nick) const;
    std::string modeChange(std::string_view nick, std::string_view modes) const;
    std::string topicChange(std::string_view nick, std::string_view topic) const;
    std::string topicSetAt(std::string_view whenText, std::string_view setter) const;
    std::string ownKick(std::string_view kicker, std::optional<std::string_view> reason) const;
    std::string kick(std::string_view kicker, std::string_view victim,
                     std::optional<std::string_view> reason) const;
    std::string connectionLost(std::string_view reason) const;

    // ---- private windows ----
    std::string privateMessage(std::string_view nick, std::string_view text) const;
    std::string privateAction(std::string_view nick, std::string_view text) const;
    std::string privateNotice(std::string_view nick, std::string_view text) const;

    // ---- the status window ----
    std::string ctcpRequest(std::string_view nick, std::string_view request) const;
    std::string ctcpReply(std::string_view nick, std::string_view reply) const;
    std::string serverNotice(std::string_view server, std::string_view text) const;
    // Someone invited us to a channel (shown in the window in front).
    std::string invited(std::string_view nick, std::string_view channel) const;
    // Our own away state, as the server confirms it (306, 305).
    std::string ownAway() const;
    std::string ownBack() const;
    // A partner's away message, as the server tells it when we message them (301).
    std::string awayReply(std::string_view nick, std::string_view message) const;
    // Talk of an ignored sender was dropped (at most one such line a minute).
    std::string ignoredTalk(std::string_view nick) const;

    // ---- a WHOIS block, shown where it was asked for: a head line, then one line a reply ----
    std::string whoisHead(std::string_view nick) const;
    std::string whoisUser(std::string_view user, std::string_view host, std::string_view realName) const;
    std::string whoisServer(std::string_view server, std::string_view info) const;
    std::string whoisOperator(std::string_view words) const;
    // idleText: "1시간 2분 3초"; signOnText: a local time text (empty: the server gave none).
    std::string whoisIdle(std::string_view idleText, std::string_view signOnText) const;
    std::string whoisChannels(std::string_view channels) const;
    std::string whoisAccount(std::string_view account) const;
    std::string whoisActually(std::string_view address) const;
    std::string whoisSecure() const;
    std::string whoisAway(std::string_view message) const;

    // An error reply to something typed: "*** bob: No such nick/channel".
    std::string typedError(std::string_view readable) const;
    // The refusal of something the user asked for, in Korean: a nick change (432, 433), a join
    // (471, 473, 474, 475), an operator's action (482), a message (401, 404) const; `subject` is the
    // nick or channel the reply names.  Empty for any other reply.
    std::string refusal(int numeric, std::string_view subject) const;
    // Own joins go on beyond the channel windows the program opens: `channel` is the first one
    // left without a window.
    std::string windowsBounded(size_t windows, std::string_view channel) const;
    // New channel windows open hidden from `channel` on: they wait in the joined-channel list.
    std::string windowsHidden(size_t windows, std::string_view channel) const;
    // Conversation windows stop at `windows`: the messages of `nick` and later new nicks are shown
    // in the status window.
    std::string privateWindowsBounded(size_t windows, std::string_view nick) const;

private:
    bool utf8_;
    bool nickColours_;
};

}  // namespace quib
