#include "core/channel/NotificationPolicy.h"

#include <string>
#include <vector>

#include "core/channel/DisplayEncoding.h"
#include "core/irc/AttributeWalk.h"

namespace quib {

QString NotificationPolicy::plainText(std::string_view displayLine) {
    std::string visible;
    std::vector<StyleRun> runs;
    walkAttributes(displayLine, visible, runs);
    QString text = DisplayEncoding::toUnicode(visible);
    // Line ends and the codes the walk leaves in (italic, strike-through) are no text.
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
    text = text.trimmed();

    // Cut by characters: a surrogate pair is one character and is never split.
    qsizetype characters = 0;
    for (qsizetype at = 0; at < text.size(); ++characters) {
        const qsizetype width = text.at(at).isHighSurrogate() && at + 1 < text.size() ? 2 : 1;
        if (characters == kBodyLimit - 1) {
            // This is the last character that fits: it stays only when nothing follows it.
            if (at + width < text.size()) {
                text.truncate(at);
                text += QChar(0x2026);
            }
            break;
        }
        at += width;
    }
    return text;
}

std::optional<NotificationPolicy::Notice> NotificationPolicy::lineArrived(
    const Arrival& arrival, std::optional<Clock::time_point> arrivedAt) {
    if (arrival.windowActive) return std::nullopt;
    const bool wanted =
        arrival.source == Source::Channel ? arrival.namesUs : arrival.othersTalk;
    if (!wanted) return std::nullopt;
    unreadMentions_.insert(arrival.window);
    if (!enabled_) return std::nullopt;

    const Clock::time_point now = arrivedAt ? *arrivedAt : Clock::now();
    const auto last = lastNotice_.find(arrival.window);
    if (last != lastNotice_.end() && now - last->second < kQuietTime) return std::nullopt;
    lastNotice_[arrival.window] = now;
    return Notice{DisplayEncoding::toUnicode(arrival.name), plainText(arrival.displayLine)};
}

void NotificationPolicy::windowGone(const void* window) {
    lastNotice_.erase(window);
    unreadMentions_.erase(window);
}

}  // namespace quib
