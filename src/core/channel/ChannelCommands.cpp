/*
 * Turns channel-window actions into IRC lines sent through the printf-style IrcServer::Send, so
 * string_view arguments are first copied into std::string for a terminated c_str. Most lines go
 * through fromWindow, which tells the server the line came from this channel before sending, so
 * any error reply is said in this window. say sends through OutgoingMessage and echoes each piece
 * into the channel state. The ignore actions and the offline refusal only show notes in the
 * channel.
 */
#include "core/channel/ChannelCommands.h"

#include "core/channel/ChannelState.h"
#include "core/channel/OutgoingMessage.h"
#include "core/channel/TypedLine.h"
#include "core/irc/IgnoreList.h"
#include "core/irc/IrcServer.h"
#include "core/irc/TextAttributes.h"
#include "core/platform/Cp949.h"

namespace quib {

namespace {

// Example: 't' with now true and was false gives "+t"; now false and was true gives "-t"; equal
// values give "".
std::string flagChange(char letter, bool now, bool was) {
    if (now == was) return {};
    return std::string(1, now ? '+' : '-') + letter;
}

}  // namespace

std::string channelModeChange(const ChannelModeChoice& was, const ChannelModeChoice& now,
                              bool limitEdited, std::string_view limitText) {
    std::string change;
    change += flagChange('t', now.t, was.t);
    change += flagChange('n', now.n, was.n);
    change += flagChange('m', now.m, was.m);
    change += flagChange('i', now.i, was.i);
    change += flagChange('p', now.p, was.p);
    change += flagChange('s', now.s, was.s);
    // With the limit on and unchanged, no "l" is added. The limit comes last, so its argument ends
    // the string, as in "-t+n+l 20".
    if (now.l && (!was.l || limitEdited))
        change += "+l " + std::string(limitText);
    else if (!now.l && was.l)
        change += "-l";
    return change;
}

void joinChannel(IrcServer& server, std::string_view channel) {
    const std::string name(channel);
    // The name goes out as given, with no check for a channel prefix.
    server.Send("JOIN %s\r\n", name.c_str());
}

ChannelCommands::ChannelCommands(IrcServer& server, ChannelState& channel)
    : server_(server), channel_(channel) {}

void ChannelCommands::say(std::string_view attributePrefix, std::string_view text) {
    // Each piece the sender returns is echoed on its own, so a long message shows as several own
    // lines.
    for (const std::string& piece :
         OutgoingMessage::sendPrivmsg(server_, channel_.name(), attributePrefix, text)) {
        ChatMessage message;
        message.kind = MessageKind::Message;
        message.nick = server_.OwnNick();
        message.target = channel_.name();
        message.text = piece;
        message.own = true;
        message.toChannel = true;
        message.utf8 = server_.utf8();
        // The echo ends the nick's bold with a plain code, so the message's own attributes
        // start from the defaults as they do for the other members.
        channel_.show(message,
                      TypedLine::ownMessageLine(server_.OwnNick(), attributePrefix, piece));
    }
}

void ChannelCommands::refuseOffline() {
    // The colour code and its digit are separate literals, because "\x034" would read as a single
    // hex escape.
    std::string note =
        "\x03"
        "4" +
        cp949::fromUtf8(
            "*** 서버와 접속되어 있지 않아 보내지 않았습니다. "
            "다시 접속되면 보내 주세요.") +
        "\r\n";
    channel_.showLine(note);
}

void ChannelCommands::sendRaw(std::string_view line) {
    const std::string text(line);
    // This line goes through fromWindow so that whatever the server refuses is said in this
    // window.
    fromWindow().Send("%s\r\n", text.c_str());
}

void ChannelCommands::part() {
    fromWindow().Send("PART %s\r\n", channel_.name().c_str());
}

void ChannelCommands::requestBanList() {
    channel_.openBanListing();
    fromWindow().Send("MODE %s +b\r\n", channel_.name().c_str());
}

void ChannelCommands::whois(std::string_view nick) {
    server_.askWhois(nick, channel_.name());
}

bool ChannelCommands::ignored(std::string_view nick) const {
    const IgnoreList* list = server_.ignoreList();
    return list && list->ignoredForever(nick);
}

void ChannelCommands::setIgnored(std::string_view nick, bool ignored) {
    IgnoreList* list = server_.ignoreList();
    // Without an ignore list nothing is stored and no note is shown.
    if (list == nullptr) return;
    list->setIgnoredForever(nick, ignored);
    const std::string after =
        ignored ? cp949::fromUtf8(" 님을 무시합니다. 메시지, CTCP, DCC 요청을 받지 않습니다. ***")
                : cp949::fromUtf8(" 님을 더 이상 무시하지 않습니다. ***");
    channel_.showLine(std::string(kEventColour) + "*** " + std::string(nick) + after + "\r\n");
}

void ChannelCommands::setMemberMode(const char* mode, const std::vector<std::string>& nicks) {
    if (nicks.empty()) return;
    // The pointer stays valid for the whole call because the channel's name is not changed here.
    const char* name = channel_.name().c_str();
    if (nicks.size() == 1) {
        fromWindow().Send("MODE %s %s %s\r\n", name, mode, nicks.front().c_str());
        return;
    }
    std::string change;
    // Example: "+o" with nicks a and b sends "MODE #c +o a +o b " with a trailing space, while a
    // single nick sends "MODE #c +o a".
    for (const std::string& nick : nicks) change += std::string(mode) + ' ' + nick + ' ';
    fromWindow().Send("MODE %s %s\r\n", name, change.c_str());
}

void ChannelCommands::kick(std::string_view nick) {
    const std::string who(nick);
    // The nick fills both the kick target and the reason.
    fromWindow().Send("KICK %s %s %s\r\n", channel_.name().c_str(), who.c_str(), who.c_str());
}

void ChannelCommands::ban(std::string_view nick) {
    const std::string who(nick);
    fromWindow().Send("MODE %s +b %s \r\n", channel_.name().c_str(), who.c_str());
}

void ChannelCommands::kickBan(std::string_view nick) {
    const std::string who(nick);
    // Three lines in order: remove operator status, ban, then kick. Each one goes through
    // fromWindow.
    fromWindow().Send("MODE %s -o %s \r\n", channel_.name().c_str(), who.c_str());
    ban(nick);
    kick(nick);
}

namespace {
// Leading spaces are skipped and the mask ends at the next space. Example: "  a!b@c d" gives
// "a!b@c", and a mask of only spaces gives "".
std::string oneWord(std::string_view mask) {
    const size_t start = mask.find_first_not_of(' ');
    if (start == std::string_view::npos) return {};
    mask.remove_prefix(start);
    return std::string(mask.substr(0, mask.find(' ')));
}
}  // namespace

void ChannelCommands::unban(std::string_view mask) {
    const std::string word = oneWord(mask);
    if (word.empty()) return;
    fromWindow().Send("MODE %s -b %s\r\n", channel_.name().c_str(), word.c_str());
}

void ChannelCommands::replaceBan(std::string_view oldMask, std::string_view newMask) {
    const std::string was = oneWord(oldMask);
    const std::string now = oneWord(newMask);
    // Nothing is sent when either mask is empty or both are the same.
    if (was.empty() || now.empty() || was == now) return;
    fromWindow().Send("MODE %s -b+b %s %s\r\n", channel_.name().c_str(), was.c_str(), now.c_str());
}

void ChannelCommands::setTopic(std::string_view topic) {
    const std::string text(topic);
    fromWindow().Send("TOPIC %s :%s\r\n", channel_.name().c_str(), text.c_str());
}

void ChannelCommands::changeModes(std::string_view change) {
    if (change.empty()) return;
    const std::string text(change);
    // The change is sent as one argument string, such as the output of channelModeChange.
    fromWindow().Send("MODE %s %s\r\n", channel_.name().c_str(), text.c_str());
}

void ChannelCommands::setKey(std::string_view key) {
    const std::string text(key);
    // The key is sent as typed; nothing here checks it for spaces.
    fromWindow().Send("MODE %s +k %s\r\n", channel_.name().c_str(), text.c_str());
}

void ChannelCommands::removeKey(std::string_view key) {
    const std::string text(key);
    fromWindow().Send("MODE %s -k %s\r\n", channel_.name().c_str(), text.c_str());
}

IrcServer& ChannelCommands::fromWindow() {
    // Whatever the server refuses of it (not operator, no such nick) is said in this window.
    server_.typedLineSent(channel_.name());
    return server_;
}

}  // namespace quib
