#pragma once
// Which arriving lines are told on the desktop, and how: a line that names us in a channel, or
// what someone says to us in private, while its window is not the active one.  The desktop
// hears of one window at most once per ten seconds; the text is the line without its attribute
// codes, at most 200 characters.  Windows with such a line the user has not looked at yet keep
// the tray icon marked.  Windows are told apart by their address only.
#include <QString>
#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace quib {

class NotificationPolicy {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kQuietTime = std::chrono::seconds(10);
    static constexpr qsizetype kBodyLimit = 200;  // characters (code points)

    enum class Source { Channel, Private };
    struct Notice {
        QString title;  // the channel or the nick
        QString body;
    };
    struct Arrival {
        const void* window;
        Source source;
        std::string_view name;         // the channel or the nick, bytes as received
        std::string_view displayLine;  // as the window shows it (attribute codes, CR LF)
        bool namesUs;                  // the handlers marked it as a mention
        bool windowActive;
        bool othersTalk;  // what someone else says (not an event, a note or our own line)
    };

    // The setting (the connect dialog's "알림 표시"); off: nothing goes to the desktop, the tray
    // icon still follows unread mentions.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    // A line has arrived in a window: what to show on the desktop, if anything.  `now`: the
    // time it came; without it the clock is read, and only for a line that may be shown.
    std::optional<Notice> lineArrived(const Arrival& arrival,
                                      std::optional<Clock::time_point> now = std::nullopt);
    // The user looked at the window (it became the active one).
    void windowSeen(const void* window) { unreadMentions_.erase(window); }
    // The window is gone: nothing of it is kept.
    void windowGone(const void* window);
    bool hasUnreadMention() const { return !unreadMentions_.empty(); }

    // The display line as one line of plain text: attribute codes and control characters left
    // out, cut to kBodyLimit characters (the last one "…" when cut).
    static QString plainText(std::string_view displayLine);

private:
    bool enabled_ = true;
    std::map<const void*, Clock::time_point> lastNotice_;
    std::set<const void*> unreadMentions_;
};

}  // namespace quib
