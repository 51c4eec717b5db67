#pragma once
// What the client does with each server line: the dispatch table by form and command, PING,
// channel talk and CTCP, membership and state events, the numeric replies it cares about, and
// the display-line and member operations that reach every joined channel.  Each handler changes
// the channel's state and then tells its window through ChannelView.
#include <cstdarg>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/ParsedLine.h"

namespace quib {

struct Channel;
class ChannelListing;
class ChannelWindowList;
class DccOfferHandler;
class IrcServer;
class JoinedChannelModel;
class LineStore;
class PrivateWindowList;
class Prompter;

class ServerHandlers {
public:
    // What the handlers work with; the connection hands it over.
    struct Context {
        IrcServer& server;  // replies, and the nick we are known by
        ChannelWindowList& channels;
        JoinedChannelModel& joinedChannels;
        Prompter& prompter;
        LineStore& statusLog;  // notes where a box is open already
        std::function<void(std::string_view nick)> setOwnNick;
        std::function<void()> saveOwnNick;  // the own nick to settings.ini
        std::function<DccOfferHandler&()> dcc;
        // Private conversations; null: messages to us stay in the status log only.
        PrivateWindowList* privateWindows = nullptr;
        // A readable display line for the status window (beside the raw log).
        std::function<void(std::string_view displayLine)> statusNote;
        // The window the user typed in just before, by its target ("" the status window);
        // nothing when nothing was typed lately.
        std::function<std::optional<std::string>()> typedOrigin;
        // The life of the connection: a refused nick (433, 432) with the server's words,
        // true when the registration took it (it tries another); the welcome (001); the
        // words of a KILL aimed at us, the reason the connection is ending.
        std::function<bool(std::string_view nick, std::string_view reason)> nickRefused;
        std::function<void()> welcomed;
        std::function<void(std::string_view reason)> endingReason;
        // The server's channel listing for a LIST of ours; null: listings stay in the log.
        ChannelListing* channelList = nullptr;
    };

    explicit ServerHandlers(Context context);

    // A parsed line to its handler; lines no handler takes are left to the status log.
    void dispatch(const ParsedLine& line);
    // A new connection: the next names reply starts a fresh member list, and a listing of
    // the last one will never end.
    void reset();
    // The reading of one chunk of the stream is done: what it listed becomes visible at once.
    void readDone();
    // A received line (CR LF included) that belongs to a listing we asked for: it fills the
    // channel list and is kept out of the status log, which would otherwise grow by every
    // channel of the network.
    bool isOwnListingLine(std::string_view line) const;
    // Names replies wait in their channel until the listing's end reply; a listing that never
    // ends is put in by this, which the connection calls a moment after the last read.
    bool namesQueued() const { return !namesQueuedFor_.empty(); }
    void commitQueuedNames();

    // The display line goes to the channel of exactly that name; nothing when there is none.
    void ShowLine(std::string_view channel, const char* format, va_list args);
    // "DELNICK" or "CHANGENICK" over every channel that lists oldNick; the formatted line is
    // shown in those channels only; every window's count is refreshed.
    void ApplyToNick(std::string_view action, std::string_view newNick, std::string_view oldNick,
                     const char* format, va_list args);
    void RemoveNickFromChannel(std::string_view nick, std::string_view channel);
    // "+o" "-o" "+v" "-v" on a member; "+k" "-k" "+l" on the channel's modes.
    void ApplyNickMode(std::string_view argument, std::string_view channel, std::string_view mode);

private:
    void OnPing(const ParsedLine& line);
    void OnPrivmsg(const ParsedLine& line);
    void OnNotice(const ParsedLine& line);
    void OnServerNotice(const ParsedLine& line);
    // A message, action or notice to us: shown in the nick's private window.
    void showPrivate(std::string_view nick, std::string_view displayLine);
    // A readable line in the status window.
    void noteInStatus(std::string_view displayLine);
    // An error reply (400-599) to something typed: shown where it was typed.
    void showTypedError(const ParsedLine& line);
    void OnNick(const ParsedLine& line);
    void OnJoin(const ParsedLine& line);
    void OnPart(const ParsedLine& line);
    void OnQuit(const ParsedLine& line);
    void OnMode(const ParsedLine& line);
    void OnTopic(const ParsedLine& line);
    void OnKick(const ParsedLine& line);
    void OnServerLine(const ParsedLine& line);
    void OnNamesReply(std::string_view params);
    void OnChannelListReply(int64_t numeric, std::string_view params);
    void OnKill(std::string_view victim, std::string_view killer, std::string_view rest);

    // Formats and shows a line in one channel (variadic front of ShowLine).
    void show(std::string_view channel, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void applyToNick(std::string_view action, std::string_view newNick, std::string_view oldNick,
                     const char* format, ...) __attribute__((format(printf, 5, 6)));
    void appendLine(Channel& channel, std::string_view displayLine);

    Context context_;
    // True until the first names reply of a listing: that reply replaces the member list.
    bool namesFresh_ = true;
    // Channels with names replies waiting (by name: a window may close meanwhile).
    std::vector<std::string> namesQueuedFor_;
    // True while the Ping-Pong box is open; shared with the box's close handler, which may
    // run after these handlers are gone.
    std::shared_ptr<bool> pingPongBoxOpen_ = std::make_shared<bool>(false);
};

}  // namespace quib
