/*
 * Decides, for each message of a channel, whether its pane shows it, hides it or folds it into a
 * netsplit summary. spoke_ holds when each nick last talked and drives the recent-speakers mode.
 * splits_ holds each netsplit's server pair with the folded nicks that quit in it, so their joins
 * can be matched later. open_ collects quit and rejoin counts until the events go quiet;
 * takeDueFolds then hands them out for foldLine to render. clear empties all three.
 */
#include "core/channel/QuietEvents.h"

#include <time.h>

#include <algorithm>

#include "core/irc/TextAttributes.h"
#include "core/platform/Cp949.h"

namespace quib {

namespace {

// A word that can be a server's name: letters, digits, '-', '_' and at least one inner dot.
bool looksLikeServer(std::string_view word) {
    // Rejecting a dot at either end means any dot found is inner; for example "a.b" passes and
    // ".ab" fails.
    if (word.size() < 3 || word.front() == '.' || word.back() == '.') return false;
    if (word.find('.') == std::string_view::npos) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-' || c == '_';
    });
}

// The member list keeps one entry per nick; this many remembered speakers is far beyond any
// five minutes of a real channel, and past it the old ones go.
constexpr size_t kSpeakersBeforeSweep = 4096;

}  // namespace

QuietEvents::Seconds QuietEvents::monotonicSeconds() {
    // The coarse clock costs a few nanoseconds: it is read for every line of talk.
    timespec now{};
    // Whole seconds only: the fraction is dropped.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return Seconds(now.tv_sec);
}

std::optional<QuietEvents::Mode> QuietEvents::modeOf(int stored) {
    // Only 0, 1 and 2 map to a Mode.
    if (stored < 0 || stored > 2) return std::nullopt;
    return Mode(stored);
}

std::optional<std::pair<std::string_view, std::string_view>> QuietEvents::splitServers(
    std::string_view quitMessage) {
    const size_t space = quitMessage.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view from = quitMessage.substr(0, space);
    // Everything after the first space is `to`, so a third word puts a space in it, and
    // looksLikeServer then rejects it.
    const std::string_view to = quitMessage.substr(space + 1);
    if (!looksLikeServer(from) || !looksLikeServer(to) || from == to) return std::nullopt;
    return std::pair(from, to);
}

bool QuietEvents::spokeLately(std::string_view nick, Seconds now) const {
    const auto found = spoke_.find(nick);
    // Inclusive: someone who spoke exactly kRecent seconds ago still counts.
    return found != spoke_.end() && now - found->second <= kRecent;
}

void QuietEvents::forgetOldSpeakers(Seconds now) {
    std::erase_if(spoke_, [now](const auto& entry) { return now - entry.second > kRecent; });
}

void QuietEvents::foldInto(const Split& split, bool rejoin, bool utf8, Seconds now) {
    const auto open = std::find_if(open_.begin(), open_.end(), [&](const OpenFold& o) {
        // A split's quits and its rejoins match on `rejoin` too, so they fill separate folds.
        return o.fold.rejoin == rejoin && o.fold.from == split.from && o.fold.to == split.to;
    });
    if (open != open_.end()) {
        ++open->fold.count;
        open->last = now;
        return;
    }
    open_.push_back({Fold{split.from, split.to, 1, rejoin, utf8}, now});
}

QuietEvents::Verdict QuietEvents::take(const ChatMessage& message, Mode mode,
                                       const NameRules& rules, Seconds now) {
    // Our own lines are always shown and are never recorded as talk.
    if (message.own) return Verdict::Show;
    switch (message.kind) {
        case MessageKind::Message:
        case MessageKind::Action:
        case MessageKind::Notice: {
            // Looked up by the nick exactly as sent, with no case folding; the transparent hash
            // avoids building a string.
            const auto known = spoke_.find(message.nick);
            if (known != spoke_.end()) {
                known->second = now;
                return Verdict::Show;
            }
            // The sweep runs only for a new speaker once the map reaches this size, and it removes
            // only entries older than kRecent.
            if (spoke_.size() >= kSpeakersBeforeSweep) forgetOldSpeakers(now);
            spoke_.emplace(std::string(message.nick), now);
            return Verdict::Show;
        }
        case MessageKind::Join: {
            std::erase_if(splits_, [now](const Split& s) { return now - s.at > kRejoinWait; });
            const std::string folded = rules.fold(message.nick);
            for (Split& split : splits_) {
                // erase returns 0 when the nick is not in this split; a nick is matched only once,
                // so it counts in a rejoin fold only once.
                if (split.nicks.erase(folded) == 0) continue;
                // None still removes the nick from the split but shows nothing.
                if (mode == Mode::None) return Verdict::Hide;
                foldInto(split, true, message.utf8, now);
                return Verdict::Fold;
            }
            if (mode == Mode::All) return Verdict::Show;
            if (mode == Mode::None) return Verdict::Hide;
            return spokeLately(message.nick, now) ? Verdict::Show : Verdict::Hide;
        }
        case MessageKind::Quit:
            // A split quit is folded even in All mode; only None hides it.
            if (const auto servers = splitServers(message.text)) {
                auto split = std::find_if(splits_.begin(), splits_.end(), [&](const Split& s) {
                    return s.from == servers->first && s.to == servers->second;
                });
                if (split == splits_.end()) {
                    splits_.push_back(
                        {std::string(servers->first), std::string(servers->second), now, {}});
                    split = splits_.end() - 1;
                }
                // Refreshed on each quit, so kRejoinWait runs from the latest quit of the split.
                split->at = now;
                split->nicks.insert(rules.fold(message.nick));
                if (mode == Mode::None) return Verdict::Hide;
                foldInto(*split, false, message.utf8, now);
                return Verdict::Fold;
            }
            // A quit that is not a netsplit is judged like a part.
            [[fallthrough]];
        case MessageKind::Part:
        case MessageKind::Nick: {
            if (mode == Mode::All) return Verdict::Show;
            if (mode == Mode::None) return Verdict::Hide;
            const bool lately = spokeLately(message.nick, now);
            if (message.kind == MessageKind::Nick && lately) {
                // The talk goes on under the new nick.
                const Seconds at = spoke_.find(message.nick)->second;
                // The new nick inherits the old one's last-spoke time; the old entry stays until
                // swept.
                spoke_.insert_or_assign(std::string(message.subject), at);
            }
            return lately ? Verdict::Show : Verdict::Hide;
        }
        default:
            return Verdict::Show;
    }
}

std::vector<QuietEvents::Fold> QuietEvents::takeDueFolds(Seconds now, bool all) {
    std::vector<Fold> due;
    std::erase_if(open_, [&](const OpenFold& open) {
        // A fold is due once it has gone kFoldQuiet seconds without a new event, or at once with
        // `all`.
        if (!all && now - open.last < kFoldQuiet) return false;
        due.push_back(open.fold);
        return true;
    });
    return due;
}

std::string QuietEvents::foldLine(const Fold& fold) {
    // The literals are UTF-8 and are converted for CP949 panes; server names pass looksLikeServer,
    // so they are ASCII and are appended unconverted.
    const char* words = fold.rejoin ? "넷스플릿 복구: " : "넷스플릿: ";
    const std::string middle = " ↔ ";
    const std::string after = ", " + std::to_string(fold.count) + "명";
    std::string line = kEventColour;
    if (fold.utf8)
        line += std::string(words) + fold.from + middle + fold.to + after;
    else
        line += cp949::fromUtf8(words) + fold.from + cp949::fromUtf8(middle) + fold.to +
                cp949::fromUtf8(after);
    return line + "\r\n";
}

void QuietEvents::clear() {
    spoke_.clear();
    splits_.clear();
    open_.clear();
}

}  // namespace quib
