/*
 * Turns parsed server lines into changes to channel windows, nick lists and our own nick.
 * dispatch() picks a table by the line's prefix form, finds the handler by command in
 * kUserCommands or kServerCommands, or by number in kNumerics, and calls it through a
 * member-function pointer. features_ holds the name and member rules the server announced; reset()
 * reloads them and applyMemberRules() pushes them to channels, private windows, the joined-channel
 * list and the ignore list. Helpers build ChatMessage values, format display lines into a fixed
 * buffer and apply nick changes across every channel window.
 */
#include "core/session/ServerHandlers.h"

#include <algorithm>
#include <cstdio>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/Mention.h"
#include "core/channel/PrivateWindowList.h"
#include "core/irc/ChannelListing.h"
#include "core/irc/IgnoreList.h"
#include "core/irc/IrcServer.h"
#include "core/irc/ModeChanges.h"
#include "core/irc/Numerics.h"
#include "core/platform/Cp949.h"
#include "core/platform/Number.h"
#include "core/session/EventTexts.h"

namespace quib {

namespace {

// A command of one to three ASCII digits counts as numeric: "001" does, while "1234" or "" does
// not.
bool isNumericCommand(std::string_view command) {
    return !command.empty() && command.size() <= 3 &&
           std::all_of(command.begin(), command.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A line formatted printf-style for ShowLine and ApplyToNick, fitted to a
// display line.
std::string formatDisplayLine(const char* format, va_list args) {
    eventText::LineBuffer buffer;
    // A negative result from vsnprintf (an encoding error) yields an empty line.
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (written < 0) return {};
    return std::string(buffer.data(), eventText::fitDisplayLine(buffer.data(), size_t(written)));
}

}  // namespace

// Commands of user-prefixed lines, commonest first: a channel message costs one comparison.
const ServerHandlers::CommandEntry ServerHandlers::kUserCommands[] = {
    {"PRIVMSG", &ServerHandlers::OnPrivmsg}, {"JOIN", &ServerHandlers::OnJoin},
    {"PART", &ServerHandlers::OnPart},       {"QUIT", &ServerHandlers::OnQuit},
    {"NICK", &ServerHandlers::OnNick},       {"MODE", &ServerHandlers::OnMode},
    {"NOTICE", &ServerHandlers::OnNotice},   {"TOPIC", &ServerHandlers::OnTopic},
    {"KICK", &ServerHandlers::OnKick},       {"KILL", &ServerHandlers::OnKill},
    {"AWAY", &ServerHandlers::OnAway},       {"ACCOUNT", &ServerHandlers::OnAccount},
    {"CHGHOST", &ServerHandlers::OnChgHost}, {"INVITE", &ServerHandlers::OnInvite},
};

// Other lines from the server itself: only numeric replies carry our nick in their target
// field; these carry a channel, "AUTH" or the server's own name there.  A server (or services
// behind it) sets modes and topics as a user does, after a netjoin above all.
const ServerHandlers::CommandEntry ServerHandlers::kServerCommands[] = {
    {"NOTICE", &ServerHandlers::OnServerNotice},
    {"MODE", &ServerHandlers::OnMode},
    {"TOPIC", &ServerHandlers::OnTopic},
    {"KILL", &ServerHandlers::OnServerKill},
};

// Several numbers share one handler. onNumeric() searches this table linearly and treats entries
// whose handler is OnNickRefused before the target is read as our nick.
const ServerHandlers::NumericEntry ServerHandlers::kNumerics[] = {
    {numeric::RPL_WELCOME, &ServerHandlers::OnWelcome},
    {numeric::RPL_ISUPPORT, &ServerHandlers::OnIsupport},
    {numeric::RPL_TRYAGAIN, &ServerHandlers::OnChannelListReply},
    {numeric::RPL_AWAY, &ServerHandlers::OnAwayReply},
    {numeric::RPL_USERHOST, &ServerHandlers::OnUserhostReply},
    {numeric::RPL_UNAWAY, &ServerHandlers::OnUnaway},
    {numeric::RPL_NOWAWAY, &ServerHandlers::OnNowAway},
    {numeric::RPL_WHOISUSER, &ServerHandlers::OnWhoisReply},
    {numeric::RPL_WHOISSERVER, &ServerHandlers::OnWhoisReply},
    {numeric::RPL_WHOISOPERATOR, &ServerHandlers::OnWhoisReply},
    {numeric::RPL_WHOISIDLE, &ServerHandlers::OnWhoisReply},
    {numeric::RPL_ENDOFWHOIS, &ServerHandlers::OnEndOfWhois},
    {numeric::RPL_WHOISCHANNELS, &ServerHandlers::OnWhoisReply},
    {numeric::RPL_WHOISACCOUNT, &ServerHandlers::OnWhoisReply},
    {numeric::RPL_WHOISACTUALLY, &ServerHandlers::OnWhoisReply},
    {numeric::RPL_WHOISSECURE, &ServerHandlers::OnWhoisReply},
    {numeric::RPL_LISTSTART, &ServerHandlers::OnChannelListReply},
    {numeric::RPL_LIST, &ServerHandlers::OnChannelListReply},
    {numeric::RPL_LISTEND, &ServerHandlers::OnChannelListReply},
    {numeric::RPL_CHANNELMODEIS, &ServerHandlers::OnChannelModes},
    {numeric::RPL_TOPIC, &ServerHandlers::OnTopicReply},
    {numeric::RPL_TOPICWHOTIME, &ServerHandlers::OnTopicWhoTime},
    {numeric::RPL_NAMREPLY, &ServerHandlers::OnNamesReply},
    {numeric::RPL_ENDOFNAMES, &ServerHandlers::OnEndOfNames},
    {numeric::RPL_BANLIST, &ServerHandlers::OnBanEntry},
    {numeric::RPL_ENDOFBANLIST, &ServerHandlers::OnEndOfBans},
    {numeric::ERR_ERRONEUSNICKNAME, &ServerHandlers::OnNickRefused},
    {numeric::ERR_NICKNAMEINUSE, &ServerHandlers::OnNickRefused},
    {numeric::ERR_NICKCOLLISION, &ServerHandlers::OnNickRefused},
    {numeric::ERR_UNAVAILRESOURCE, &ServerHandlers::OnNickRefused},
    {numeric::ERR_NEEDMOREPARAMS, &ServerHandlers::OnNickRefused},
};

// The context is moved in. Its optional members (channelList, privateWindows, ignoreList, profile)
// are checked before each use.
ServerHandlers::ServerHandlers(Context context) : context_(std::move(context)) {}

// Per-connection notes, pending WHOIS replies and away messages are forgotten, and an arriving
// listing is abandoned before the rules go back to their defaults.
void ServerHandlers::reset(bool utf8) {
    namesFresh_ = true;
    windowsBoundNoted_ = false;
    privateBoundNoted_ = false;
    hiddenWindowsNoted_ = false;
    whois_.clear();
    awayShown_.clear();
    if (context_.channelList) context_.channelList->abandon();
    features_.reset(utf8);
    // Called after features_ changes, so every holder compares names by the same rules.
    applyMemberRules();
}

void ServerHandlers::applyMemberRules() {
    context_.channels.setMemberRules(features_.memberRules());
    // Private windows and the ignore list are optional and skipped when absent.
    if (context_.privateWindows) context_.privateWindows->setNameRules(features_.names());
    context_.joinedChannels.setNameRules(features_.names());
    if (context_.ignoreList) context_.ignoreList->setNameRules(features_.names());
}

bool ServerHandlers::isOwnNick(std::string_view nick) const {
    // Nicks are compared by the server's name rules held in features_, not byte for byte.
    return features_.names().equal(nick, context_.server.OwnNick());
}

void ServerHandlers::readDone() {
    if (context_.channelList && context_.channelList->arriving()) context_.channelList->flush();
    // The joined-channel list shows each channel's member count and topic as they are now.
    JoinedChannelModel& joined = context_.joinedChannels;
    // A joined channel with no window found keeps the details it had.
    for (int row = 0; row < joined.count(); ++row)
        if (const Channel* channel = context_.channels.findByName(joined.at(row)))
            joined.setDetails(row, channel->state.members().size(), channel->state.topic());
}

bool ServerHandlers::isOwnListingLine(std::string_view line) const {
    // The check only applies while a listing arrives. A line starting with tags ('@') is never
    // taken as listing output.
    if (!context_.channelList || !context_.channelList->arriving()) return false;
    if (line.empty() || line.front() != ':') return false;
    const size_t afterPrefix = line.find(' ');
    if (afterPrefix == std::string_view::npos) return false;
    // The four bytes after the prefix must be a listing numeric and its space. ":srv 322 me #a 5
    // :t" gives "322 ", while a command like "3221" fails.
    const std::string_view command = line.substr(afterPrefix + 1, 4);
    return command == "321 " || command == "322 " || command == "323 ";
}

bool ServerHandlers::echoedToStatus(std::string_view line) const {
    // The result is true when the status window should show the line. Listing output and PING
    // never are shown.
    if (isOwnListingLine(line)) return false;
    std::string_view rest = line;
    if (!rest.empty() && rest.front() == '@') {
        const size_t afterTags = rest.find(' ');
        // A line that is all tags is shown.
        if (afterTags == std::string_view::npos) return true;
        rest.remove_prefix(afterTags);
        // Spaces between the tags and the rest are skipped. With none left, find_first_not_of
        // returns npos and min() clears rest.
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    }
    std::string_view prefix;
    std::string_view command = rest;
    if (!rest.empty() && rest.front() == ':') {
        const size_t space = rest.find(' ');
        // A prefix with no command after it is shown.
        if (space == std::string_view::npos) return true;
        prefix = rest.substr(0, space);
        command = rest.substr(space + 1);
    }
    command = command.substr(0, command.find_first_of(" \r\n"));
    if (cp949::equalsIgnoringCase(command, "PING")) return false;
    // Exactly the lines the dispatch takes as a server's NOTICE (a server prefix and at least
    // a target and a text) get their note.
    const bool userPrefix =
        prefix.find('!') != std::string_view::npos && prefix.find('@') != std::string_view::npos;
    // Any other command is shown, and so is a NOTICE with no prefix or from a nick!user@host
    // prefix.
    if (command != "NOTICE" || prefix.empty() || userPrefix) return true;
    // Spaces are counted over the whole rest. ":srv NOTICE AUTH :hi" has 3 and is not shown here,
    // while ":srv NOTICE AUTH" has 2 and is.
    return std::count(rest.begin(), rest.end(), ' ') < 3;
}

// ---- dispatch ----

void ServerHandlers::dispatch(const ParsedLine& line) {
    switch (line.form) {
        case ParsedLine::Form::NoPrefix:
            // Every line without a prefix goes to OnPing, whatever its command.
            OnPing(line);
            return;
        case ParsedLine::Form::ServerPrefix:
            if (isNumericCommand(line.Command)) {
                // The numeric's value is taken from its leading digits and handled by the
                // kNumerics table.
                onNumeric(line, int(leadingNumber(line.Command)));
                return;
            }
            // The loop does not stop at a match. Each command appears once in kServerCommands, so
            // at most one handler runs.
            for (const CommandEntry& entry : kServerCommands)
                if (entry.command == line.Command) (this->*entry.handler)(line);
            return;
        case ParsedLine::Form::UserPrefix:
            // INVITE and everything else: only the status log shows them.
            for (const CommandEntry& entry : kUserCommands)
                if (entry.command == line.Command) return (this->*entry.handler)(line);
            return;
        case ParsedLine::Form::Ignored:
            return;
    }
}

void ServerHandlers::onNumeric(const ParsedLine& line, int number) {
    // The search is linear over kNumerics and ends at the first entry with that number.
    const auto entry = std::find_if(std::begin(kNumerics), std::end(kNumerics),
                                    [number](const NumericEntry& e) { return e.numeric == number; });
    // A refused nick before the welcome names no nick of ours in its target ("*").
    if (entry != std::end(kNumerics) && entry->handler == &ServerHandlers::OnNickRefused) {
        // A refused nick skips takeTargetAsOwnNick, so its target never becomes our nick.
        OnNickRefused(line);
        return;
    }
    // Every other numeric hands its target to events.setOwnNick before its handler runs, so the
    // handler already sees that nick.
    takeTargetAsOwnNick(line);
    // An unlisted numeric inside the error range gets the generic typed-error display. Any other
    // unlisted numeric shows nothing here.
    if (entry != std::end(kNumerics))
        (this->*entry->handler)(line);
    else if (number >= numeric::kFirstError && number <= numeric::kLastError)
        showTypedError(line);
}

void ServerHandlers::takeTargetAsOwnNick(const ParsedLine& line) {
    // Before the welcome a server names no nick of ours: "*" is no nick.
    if (!line.Target.empty() && line.Target != "*") context_.events.setOwnNick(line.Target);
}

// ---- display lines and nick-list operations ----

ChatMessage ServerHandlers::messageOf(const ParsedLine& line, MessageKind kind,
                                     std::string_view nick) const {
    // The message carries the line's user, host and tags, and its utf8 flag follows the current
    // name rules.
    ChatMessage message;
    message.kind = kind;
    message.nick = nick;
    message.user = line.User;
    message.host = line.Host;
    message.tags = line.Tags;
    message.utf8 = features_.names().utf8;
    return message;
}

void ServerHandlers::show(Channel& channel, ChatMessage& message) {
    message.toChannel = true;
    // Someone else's message that names us is marked; the window asks for attention.
    static const std::vector<std::string> kNoWords;
    // Only others' talk can be a mention. Highlight words come from the profile, or an empty list
    // when there is none.
    message.mention =
        message.isOthersTalk() &&
        Mention::inMessage(message, context_.server.OwnNick(),
                           context_.profile ? context_.profile->highlightWords : kNoWords,
                           features_.names());
    eventText::LineBuffer buffer;
    // The display text is built in a local buffer and handed to the channel together with the
    // message.
    channel.state.show(message, texts().display(message, buffer));
}

void ServerHandlers::showWhereListed(ChatMessage& message,
                                     const std::function<bool(ChannelState&)>& change) {
    message.toChannel = true;
    // The display line is rendered once, and `change` runs on every channel window. Only windows
    // where it returns true show the message.
    eventText::LineBuffer buffer;
    const std::string_view displayLine = texts().display(message, buffer);
    context_.channels.forEach([&](Channel& channel) {
        if (change(channel.state)) channel.state.show(message, displayLine);
    });
}

void ServerHandlers::appendLine(Channel& channel, std::string_view displayLine) {
    channel.state.showLine(displayLine);
}

void ServerHandlers::ShowLine(std::string_view channel, std::string_view displayLine) {
    // With no window for that channel the line is dropped.
    if (Channel* window = context_.channels.findByName(channel)) appendLine(*window, displayLine);
}

void ServerHandlers::ShowLine(std::string_view channel, const char* format, va_list args) {
    // A null format or a missing window shows nothing.
    if (format == nullptr) return;
    Channel* window = context_.channels.findByName(channel);
    if (window == nullptr) return;
    appendLine(*window, formatDisplayLine(format, args));
}

void ServerHandlers::ApplyToNick(std::string_view action, std::string_view newNick,
                                 std::string_view oldNick, std::string_view displayLine) {
    // Only the actions "DELNICK" and "CHANGENICK" do anything. Any other action returns at once.
    const bool deleting = action == "DELNICK";
    if (!deleting && action != "CHANGENICK") return;
    context_.channels.forEach([&](Channel& channel) {
        ChannelState& state = channel.state;
        const bool listed =
            deleting ? state.removeMember(oldNick) : state.renameMember(oldNick, newNick);
        // Each window where the nick was listed shows the line once, and an empty line only
        // changes the lists.
        if (listed && !displayLine.empty()) state.showLine(displayLine);
    });
}

void ServerHandlers::ApplyToNick(std::string_view action, std::string_view newNick,
                                 std::string_view oldNick, const char* format, va_list args) {
    // A null format still applies the change, with no line shown.
    ApplyToNick(action, newNick, oldNick,
                format == nullptr ? std::string() : formatDisplayLine(format, args));
}

void ServerHandlers::RemoveNickFromChannel(std::string_view nick, std::string_view channel) {
    if (Channel* window = context_.channels.findByName(channel)) window->state.removeMember(nick);
}

void ServerHandlers::ApplyNickMode(std::string_view argument, std::string_view channel,
                                   std::string_view mode) {
    Channel* window = context_.channels.findByName(channel);
    // The mode must be exactly a sign and a letter, such as "+o". Anything else, or a channel with
    // no window, is ignored.
    if (window == nullptr || mode.size() != 2 || (mode[0] != '+' && mode[0] != '-')) return;
    const bool adding = mode[0] == '+';
    const char letter = mode[1];
    ModeChange::Kind kind;
    // Letters the server lists as member-prefix modes are checked first, then 'k'. A limit counts
    // only when added: "-l" falls through and returns.
    if (features_.prefixes().rankOfMode(letter) != MemberPrefixes::npos)
        kind = ModeChange::Kind::Member;
    else if (letter == 'k')
        kind = ModeChange::Kind::Key;
    else if (mode == "+l")
        kind = ModeChange::Kind::Limit;
    else
        return;
    // The one change goes to applyModeChange with the argument as given.
    applyModeChange(window->state, {adding, letter, kind, argument});
}

}  // namespace quib
