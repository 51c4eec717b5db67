#pragma once
// Which joins, parts, quits and nick changes a channel window shows, so that they do not drown
// the talk of a big channel: all of them, only those of people who spoke in the last five
// minutes, or none.  A netsplit (a QUIT whose message is exactly two server names) folds into
// one line per window, and the rejoin after it into one more.  The member list is changed by
// the handlers as before; only the pane is spared, and the chat log still keeps every line.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/irc/ChatMessage.h"
#include "core/irc/NameRules.h"

namespace quib {

class QuietEvents {
public:
    // The stored values of the setting ([MyInfo] MemberLines, and a channel's own).
    enum class Mode : uint8_t { All = 0, RecentSpeakers = 1, None = 2 };
    static constexpr Mode kDefaultMode = Mode::RecentSpeakers;
    static std::optional<Mode> modeOf(int stored);

    // Seconds on a monotonic clock.
    using Seconds = int64_t;
    static Seconds monotonicSeconds();
    static constexpr Seconds kRecent = 5 * 60;
    // A fold's line follows its last quit or join by this long.
    static constexpr Seconds kFoldQuiet = 1;
    // The nicks of a split are looked for among joins this long.
    static constexpr Seconds kRejoinWait = 30 * 60;

    enum class Verdict { Show, Hide, Fold };
    // What a channel shown with `mode` does with the message; remembers who spoke and who left
    // in a split.
    Verdict take(const ChatMessage& message, Mode mode, const NameRules& rules, Seconds now);

    struct Fold {
        std::string from;  // the two servers of the split
        std::string to;
        int count = 0;
        bool rejoin = false;
        bool utf8 = false;
    };
    // Folds whose last event is kFoldQuiet old (all of them with `all`); they are closed.
    std::vector<Fold> takeDueFolds(Seconds now, bool all = false);
    bool foldsOpen() const { return !open_.empty(); }
    // "넷스플릿: a.net ↔ b.net, 12명" in the event colour, CR LF at the end.
    static std::string foldLine(const Fold& fold);

    // The two servers a quit message names when it is a netsplit's ("a.net b.net").
    static std::optional<std::pair<std::string_view, std::string_view>> splitServers(
        std::string_view quitMessage);

    // Everything remembered goes (a new connection).
    void clear();

private:
    struct Split {
        std::string from;
        std::string to;
        Seconds at = 0;
        std::unordered_set<std::string> nicks;  // folded
    };
    struct OpenFold {
        Fold fold;
        Seconds last = 0;
    };
    bool spokeLately(std::string_view nick, Seconds now) const;
    void foldInto(const Split& split, bool rejoin, bool utf8, Seconds now);
    void forgetOldSpeakers(Seconds now);

    // Who spoke when, by the nick as the server sends it: a server writes a nick the same way
    // in every line until a NICK changes it, so a line of talk costs one look-up, without
    // folding or copying the nick.
    struct NickHash {
        using is_transparent = void;
        size_t operator()(std::string_view nick) const { return std::hash<std::string_view>()(nick); }
    };
    std::unordered_map<std::string, Seconds, NickHash, std::equal_to<>> spoke_;

    std::vector<Split> splits_;
    std::vector<OpenFold> open_;
};

}  // namespace quib
