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

// While one lives, the lines built here carry their Korean words in UTF-8 instead of CP949:
// the lines of a server that talks UTF-8, whose names and texts fill the places as received,
// so that the whole line is one encoding.  Scopes nest; each is for the thread it lives on.
class Utf8Words {
public:
    explicit Utf8Words(bool on);
    ~Utf8Words();
    Utf8Words(const Utf8Words&) = delete;
    Utf8Words& operator=(const Utf8Words&) = delete;
    static bool active();

private:
    bool was_;
};

// The one rule for a display line too long for its room (IrcServer::kLineCapacity - 1 bytes):
// `data` holds the first min(length, room) bytes of a line `length` bytes long; a longer one is
// cut before the character that would not fit whole and still ends in CR LF.  Returns the
// length kept.
size_t fitDisplayLine(char* data, size_t length);

// ---- channel windows ----
// "<nick> text" with the nick in bold, built in the caller's buffer: the commonest line of all
// costs no allocation.  The text ends at a NUL, as received text always does.
std::string_view channelMessage(LineBuffer& buffer, std::string_view nick, std::string_view text);
std::string action(std::string_view nick, std::string_view text);
std::string channelNotice(std::string_view nick, std::string_view text);
std::string ownNickChange(std::string_view oldNick, std::string_view newNick);
std::string nickChange(std::string_view oldNick, std::string_view newNick);
std::string ownJoin(std::string_view channel);
std::string join(std::string_view nick);
// The reason as received (its colon included); nothing: the part gave none.
std::string part(std::string_view nick, std::optional<std::string_view> reason);
std::string quit(std::string_view nick, std::string_view message);  // empty: no message
// A conversation partner went away (with the words of the away message) or came back.
std::string awayNow(std::string_view nick, std::string_view message);
std::string backNow(std::string_view nick);
std::string modeChange(std::string_view nick, std::string_view modes);
std::string topicChange(std::string_view nick, std::string_view topic);
std::string topicSetAt(std::string_view whenText, std::string_view setter);
std::string ownKick(std::string_view kicker, std::optional<std::string_view> reason);
std::string kick(std::string_view kicker, std::string_view victim,
                 std::optional<std::string_view> reason);
std::string connectionLost(std::string_view reason);

// ---- private windows ----
std::string privateMessage(std::string_view nick, std::string_view text);
std::string privateAction(std::string_view nick, std::string_view text);
std::string privateNotice(std::string_view nick, std::string_view text);

// ---- the status window ----
std::string ctcpRequest(std::string_view nick, std::string_view request);
std::string ctcpReply(std::string_view nick, std::string_view reply);
std::string serverNotice(std::string_view server, std::string_view text);
// Someone invited us to a channel (shown in the window in front).
std::string invited(std::string_view nick, std::string_view channel);
// Our own away state, as the server confirms it (306, 305).
std::string ownAway();
std::string ownBack();
// A partner's away message, as the server tells it when we message them (301).
std::string awayReply(std::string_view nick, std::string_view message);
// Talk of an ignored sender was dropped (at most one such line a minute).
std::string ignoredTalk(std::string_view nick);

// ---- a WHOIS block, shown where it was asked for: a head line, then one line a reply ----
std::string whoisHead(std::string_view nick);
std::string whoisUser(std::string_view user, std::string_view host, std::string_view realName);
std::string whoisServer(std::string_view server, std::string_view info);
std::string whoisOperator(std::string_view words);
// idleText: "1시간 2분 3초"; signOnText: a local time text (empty: the server gave none).
std::string whoisIdle(std::string_view idleText, std::string_view signOnText);
std::string whoisChannels(std::string_view channels);
std::string whoisAccount(std::string_view account);
std::string whoisActually(std::string_view address);
std::string whoisSecure();
std::string whoisAway(std::string_view message);

// An error reply to something typed: "*** bob: No such nick/channel".
std::string typedError(std::string_view readable);
// The refusal of something the user asked for, in Korean: a nick change (432, 433), a join
// (471, 473, 474, 475), an operator's action (482), a message (401, 404); `subject` is the
// nick or channel the reply names.  Empty for any other reply.
std::string refusal(int numeric, std::string_view subject);
// Own joins go on beyond the channel windows the program opens: `channel` is the first one
// left without a window.
std::string windowsBounded(size_t windows, std::string_view channel);
// New channel windows open hidden from `channel` on: they wait in the joined-channel list.
std::string windowsHidden(size_t windows, std::string_view channel);
// Conversation windows stop at `windows`: the messages of `nick` and later new nicks are shown
// in the status window.
std::string privateWindowsBounded(size_t windows, std::string_view nick);

}  // namespace quib::eventText
