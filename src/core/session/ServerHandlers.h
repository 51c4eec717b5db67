#pragma once
// What the client does with each server line: a table from command or numeric to its handler.
// Handlers change state (the channels and their members, modes, topics and bans, the own nick,
// the channel listing) and hand DCC offers on; what the user reads of an event comes from the
// pure functions of EventTexts.  A channel's state tells its window of changes itself.
//
// The handlers are grouped by concern in their own files: talk and CTCP (MessageHandlers.cpp),
// membership (MembershipHandlers.cpp), channel state replies and listings (ReplyHandlers.cpp).
#include <cstdarg>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/ChatMessage.h"
#include "core/irc/ParsedLine.h"
#include "core/irc/ServerFeatures.h"
#include "core/session/EventTexts.h"
#include "core/setup/ConnectionProfile.h"

namespace quib {

struct Channel;
struct ModeChange;
class ChannelListing;
class ChannelState;
class ChannelWindowList;
class DccOfferHandler;
class IgnoreList;
class IrcServer;
class JoinedChannelModel;
class LineStore;
class PrivateWindowList;
class Prompter;

// What the handlers tell the session about the life of the connection.
class SessionEvents {
public:
    virtual ~SessionEvents() = default;
    // The server (or a numeric's target) names our nick.
    virtual void setOwnNick(std::string_view nick) = 0;
    // The own nick changed by our NICK: kept for the next start.
    virtual void saveOwnNick() = 0;
    // A refused nick (433, 432) with the server's words; true when the registration took it
    // (it tries another).
    virtual bool nickRefused(std::string_view nick, std::string_view reason) = 0;
    virtual void welcomeReceived() = 0;  // 001
    // The words of a KILL aimed at us: the reason the connection is ending.
    virtual void endingReason(std::string_view reason) = 0;
    // The window the user typed in just before, by its target ("" the status window); nothing
    // when nothing was typed lately.
    virtual std::optional<std::string> typedOrigin() const = 0;
    // A readable display line for the status window (beside the raw log).
    virtual void statusNote(std::string_view displayLine) = 0;
    // The host the server sees us at (the USERHOST reply for our nick): a name or an address.
    virtual void ownHostSeen(std::string_view host) = 0;
    // The server told more of its features (005): the network's name, its limits.
    virtual void featuresChanged() {}
    // A join refused for a wrong or missing key (475): the user is asked for the key.
    virtual void channelKeyRefused(std::string_view /*channel*/) {}
    // The server confirmed that we are away (306) or back (305).
    virtual void ownAwayChanged(bool /*away*/) {}
    // Someone invited us to a channel: the display line tells it, and the user may join.
    virtual void invited(std::string_view /*nick*/, std::string_view /*channel*/,
                         std::string_view /*displayLine*/) {}
};

class ServerHandlers {
public:
    // What the handlers work with; the session hands it over.
    struct Context {
        IrcServer& server;  // replies, and the nick we are known by
        ChannelWindowList& channels;
        JoinedChannelModel& joinedChannels;
        Prompter& prompter;
        LineStore& statusLog;  // notes where a box is open already
        SessionEvents& events;
        DccOfferHandler* dcc;  // never null
        // Private conversations; null: messages to us stay in the status log only.
        PrivateWindowList* privateWindows = nullptr;
        // The server's channel listing for a LIST of ours; null: listings stay in the log.
        ChannelListing* channelList = nullptr;
        // Whose talk, CTCP and DCC offers are dropped; null: nobody's.
        IgnoreList* ignoreList = nullptr;
        // The user's options: highlight words, which mark a line as one that names us, and
        // nick colours; null: none of either.
        const ConnectionProfile* profile = nullptr;
    };

    explicit ServerHandlers(Context context);

    // The most channel windows own JOINs open.  A server can force joins without end; each
    // window costs a few milliseconds to make and, shown, about a megabyte of backing store.
    // A user behind a bouncer may really be in a few hundred channels: 300 windows hold that
    // (with at most kMaxShownChannelWindows shown) and still keep a flood of forced joins to
    // a few seconds and a few hundred megabytes; channels beyond it are listed without one.
    static constexpr size_t kMaxChannelWindows = 300;
    // The most of them that open shown; the rest open hidden (no backing store, no layout)
    // until the user opens them from the joined-channel list.
    static constexpr size_t kMaxShownChannelWindows = 100;
    // The most conversation windows messages from others open: each is a shown window, and a
    // server can send messages from a new nick without end.  Messages from further nicks are
    // shown in the status window.  Our choice: far more people than anyone talks to at once.
    static constexpr size_t kMaxPrivateWindows = 100;

    // A parsed line to its handler; lines no handler takes are left to the status log.
    void dispatch(const ParsedLine& line);
    // A new connection: the next names reply starts a fresh member list, a listing of the
    // last one will never end, and the server's features are the defaults until it tells
    // them (`utf8`: the text encoding of this server).
    void reset(bool utf8 = false);
    const ServerFeatures& features() const { return features_; }
    // The reading of one chunk of the stream is done: what it listed becomes visible at once.
    void readDone();
    // A received line (CR LF included) that belongs to a listing we asked for: it fills the
    // channel list and is kept out of the status log, which would otherwise grow by every
    // channel of the network.
    bool isOwnListingLine(std::string_view line) const;
    // Whether the status log shows a received line as it came.  Not: the lines of our own
    // listing, the server's PINGs (answered, never a thing to read), and the server's NOTICEs,
    // which the status log shows as a note of their own ("-server- text").  A PONG stays: Quib
    // sends no PING of its own, so one answers what the user typed.
    bool echoedToStatus(std::string_view line) const;
    // Names replies wait in their channel until the listing's end reply; a listing that never
    // ends is put in by this, which the connection calls a moment after the last read.
    bool namesQueued() const { return !namesQueuedFor_.empty(); }
    void commitQueuedNames();
    // A WHOIS of ours for the nick, asked from the window talking to `origin` (a channel, a
    // nick, "" the status window): its replies are gathered and shown there as one block when
    // the end reply comes.
    void expectWhois(std::string_view nick, std::string_view origin);
    // Where DCC offers go from now on.
    void setDccHandler(DccOfferHandler& dcc) { context_.dcc = &dcc; }

    // The display line goes to the channel of exactly that name; nothing when there is none.
    void ShowLine(std::string_view channel, std::string_view displayLine);
    void ShowLine(std::string_view channel, const char* format, va_list args);
    // "DELNICK" or "CHANGENICK" over every channel that lists oldNick; the display line is
    // shown in those channels only.
    void ApplyToNick(std::string_view action, std::string_view newNick, std::string_view oldNick,
                     std::string_view displayLine);
    void ApplyToNick(std::string_view action, std::string_view newNick, std::string_view oldNick,
                     const char* format, va_list args);
    void RemoveNickFromChannel(std::string_view nick, std::string_view channel);
    // "+o" "-o" "+v" "-v" on a member; "+k" "-k" "+l" on the channel's modes.
    void ApplyNickMode(std::string_view argument, std::string_view channel, std::string_view mode);
    // One change of a MODE line to the channel's members, key, limit or flags.
    static void applyModeChange(ChannelState& state, const ModeChange& change);

private:
    using Handler = void (ServerHandlers::*)(const ParsedLine& line);
    struct CommandEntry {
        std::string_view command;
        Handler handler;
    };
    struct NumericEntry {
        int numeric;
        Handler handler;
    };
    static const CommandEntry kUserCommands[];
    static const CommandEntry kServerCommands[];
    static const NumericEntry kNumerics[];

    void onNumeric(const ParsedLine& line, int numeric);
    // Whether an own JOIN of `channel` that has no window yet may open one: no more than the
    // server's channel limit for its kind when the server names a sane one, and never more
    // than kMaxChannelWindows in all.
    bool mayOpenWindow(std::string_view channel) const;
    // The server's statuses and case rules to every list that compares names.
    void applyMemberRules();
    bool isOwnNick(std::string_view nick) const;
    bool isChannelName(std::string_view name) const { return features_.isChannel(name); }
    void takeTargetAsOwnNick(const ParsedLine& line);

    // Talk and CTCP (MessageHandlers.cpp).
    void OnPing(const ParsedLine& line);
    void OnPrivmsg(const ParsedLine& line);
    void OnNotice(const ParsedLine& line);
    void OnServerNotice(const ParsedLine& line);
    void OnInvite(const ParsedLine& line);
    void onPrivateCtcp(ChatMessage& message);
    // A message from a nick, in its private window.
    void showPrivate(const ChatMessage& message);
    void noteInStatus(std::string_view displayLine);
    // An error reply (400-599) to something typed: shown where it was typed.
    void showTypedError(const ParsedLine& line);

    // Membership and nicks (MembershipHandlers.cpp).
    void OnNick(const ParsedLine& line);
    void OnJoin(const ParsedLine& line);
    void OnPart(const ParsedLine& line);
    void OnQuit(const ParsedLine& line);
    void OnKick(const ParsedLine& line);
    void OnKill(const ParsedLine& line);
    void OnServerKill(const ParsedLine& line);
    void killed(std::string_view victim, std::string_view killer, std::string_view words);

    // What capabilities tell of members (MemberNoteHandlers.cpp): away-notify, account-notify,
    // chghost, and the account and address of an extended JOIN.
    void OnAway(const ParsedLine& line);
    void OnAccount(const ParsedLine& line);
    void OnChgHost(const ParsedLine& line);
    void noteJoined(Channel& channel, const ParsedLine& line);

    // WHOIS replies and away (WhoisHandlers.cpp).
    void OnWhoisReply(const ParsedLine& line);  // 311 312 313 317 319 330 338 671
    void OnAwayReply(const ParsedLine& line);   // 301
    void OnEndOfWhois(const ParsedLine& line);  // 318
    void OnUnaway(const ParsedLine& line);      // 305
    void OnNowAway(const ParsedLine& line);     // 306
    struct Whois {
        std::string nick;
        std::string origin;
        std::vector<std::string> lines;
    };
    Whois* pendingWhois(std::string_view nick);
    // The nick came back: its next away message is shown again.
    void forgetAwayShown(std::string_view nick);
    // A display line for the window talking to `origin`; the status window when it is gone.
    void showForOrigin(std::string_view origin, std::string_view displayLine);
    // Talk from a sender in the ignore list is dropped, with a note now and then.
    bool ignoredSender(const ParsedLine& line);

    // Channel state replies, registration and listings (ReplyHandlers.cpp).
    void OnMode(const ParsedLine& line);
    void OnTopic(const ParsedLine& line);
    void OnWelcome(const ParsedLine& line);
    void OnIsupport(const ParsedLine& line);
    void OnUserhostReply(const ParsedLine& line);
    void OnNickRefused(const ParsedLine& line);
    void OnChannelModes(const ParsedLine& line);
    void OnTopicReply(const ParsedLine& line);
    void OnTopicWhoTime(const ParsedLine& line);
    void OnNamesReply(const ParsedLine& line);
    void OnEndOfNames(const ParsedLine& line);
    void OnBanEntry(const ParsedLine& line);
    void OnEndOfBans(const ParsedLine& line);
    void OnChannelListReply(const ParsedLine& line);
    // The channel a numeric reply is about (its second parameter), when we have its window.
    Channel* replyChannel(const ParsedLine& line) const;

    // The texts of this server's events, in its encoding.
    EventTexts texts() const {
        return EventTexts(features_.names().utf8, context_.profile && context_.profile->nickColours);
    }
    // A message of `kind` from the line's sender (`nick`, as the handler cut it).
    ChatMessage messageOf(const ParsedLine& line, MessageKind kind, std::string_view nick) const;
    // A message into one channel: marked when it is someone else's talk that names us.
    void show(Channel& channel, ChatMessage& message);
    // A message about a nick (a nick change, a quit) into every channel that lists it, after
    // `change` renamed or removed it there.
    void showWhereListed(ChatMessage& message, const std::function<bool(ChannelState&)>& change);
    // A note of the program's own into one channel.
    void appendLine(Channel& channel, std::string_view displayLine);

    Context context_;
    ServerFeatures features_;
    // True until the first names reply of a listing: that reply replaces the member list.
    bool namesFresh_ = true;
    // The status window has said (this connection) that own joins go on without windows.
    bool windowsBoundNoted_ = false;
    bool privateBoundNoted_ = false;
    bool hiddenWindowsNoted_ = false;  // the same for windows that open hidden
    // WHOIS replies being gathered, oldest first (a few at most).
    std::vector<Whois> whois_;
    // The away message last shown per nick (folded), so each is shown once.
    std::vector<std::pair<std::string, std::string>> awayShown_;
    // Channels with names replies waiting (by name: a window may close meanwhile).
    std::vector<std::string> namesQueuedFor_;
    // True while the Ping-Pong box is open; shared with the box's close handler, which may
    // run after these handlers are gone.
    std::shared_ptr<bool> pingPongBoxOpen_ = std::make_shared<bool>(false);
};

}  // namespace quib
