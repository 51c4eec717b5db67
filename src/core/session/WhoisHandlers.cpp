// WHOIS replies, gathered into one readable block for the window that asked; the away replies
// (301) that answer our messages; our own away state (305, 306); and the ignore list's say over
// who is heard.
#include <algorithm>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/PrivateView.h"
#include "core/channel/PrivateWindowList.h"
#include "core/irc/FieldText.h"
#include "core/irc/IgnoreList.h"
#include "core/irc/Numerics.h"
#include "core/platform/Number.h"
#include "core/session/EventTexts.h"
#include "core/session/HandlerText.h"
#include "core/session/ServerHandlers.h"
#include "core/session/TimeText.h"

namespace quib {

using namespace handlerText;

namespace {

// Bounds on what a server (or a WHOIS never answered) can make us keep.
constexpr size_t kPendingWhois = 8;
constexpr size_t kWhoisLines = 32;
constexpr size_t kAwayShown = 64;

// Keeps a prefix of at most width - 1 bytes, with the length fitted to a character boundary by
// fitOnCharBoundary.
std::string_view cut(std::string_view text, size_t width) {
    return text.substr(0, fitOnCharBoundary(text, width - 1));
}

// Only ASCII digits count, and an empty text is not decimal, so an empty parameter is never read
// as time 0.
bool isDecimal(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void ServerHandlers::expectWhois(std::string_view nick, std::string_view origin) {
    // The oldest pending WHOIS is dropped to make room, so WHOIS requests that are never answered
    // cannot pile up past 8.
    if (whois_.size() >= kPendingWhois) whois_.erase(whois_.begin());
    // The nick is cut the same way the replies cut theirs, so pendingWhois compares like with
    // like.
    whois_.push_back(Whois{std::string(cut(nick, kNickText)), std::string(origin), {}});
}

ServerHandlers::Whois* ServerHandlers::pendingWhois(std::string_view nick) {
    const NameRules& names = features_.names();
    // Nicks are compared under the server's case rules, so a reply that spells the nick
    // differently still finds its WHOIS; the first match wins.
    for (Whois& whois : whois_)
        if (names.equal(whois.nick, nick)) return &whois;
    return nullptr;
}

void ServerHandlers::showForOrigin(std::string_view origin, std::string_view displayLine) {
    // An empty origin, or one whose channel or private window has closed, falls through to the
    // status window; channels are tried before private windows.
    if (!origin.empty()) {
        if (Channel* channel = context_.channels.findByName(origin)) {
            channel->state.showLine(displayLine);
            return;
        }
        if (PrivateView* window =
                context_.privateWindows ? context_.privateWindows->find(origin) : nullptr) {
            window->appendOwnLine(displayLine);
            return;
        }
    }
    noteInStatus(displayLine);
}

void ServerHandlers::OnWhoisReply(const ParsedLine& line) {
    const std::string_view nick = cut(line.param(1), kNickText);
    if (nick.empty()) return;
    Whois* whois = pendingWhois(nick);
    if (whois == nullptr) {
        // Replies nobody asked for here (a WHOIS sent some other way): the status window.
        expectWhois(nick, {});
        // expectWhois appends at the back (after perhaps dropping the oldest entry), so back() is
        // the new entry.
        whois = &whois_.back();
    }
    // Past 32 lines, further replies for the nick are dropped, but the end reply still shows what
    // was gathered.
    if (whois->lines.size() >= kWhoisLines) return;
    std::string shown;
    // The command is the numeric as text; leadingNumber reads it to pick the reply kind, and any
    // other number is ignored.
    switch (int(leadingNumber(line.Command))) {
        case numeric::RPL_WHOISUSER:
            // The head names the nick as the server spells it.
            whois->nick = nick;
            shown =
                texts().whoisUser(cut(line.param(2), kRestText), cut(line.param(3), kRestText),
                                     cut(line.param(5), kRestText));
            break;
        case numeric::RPL_WHOISSERVER:
            shown = texts().whoisServer(cut(line.param(2), kRestText),
                                           cut(line.param(3), kRestText));
            break;
        case numeric::RPL_WHOISOPERATOR:
            shown = texts().whoisOperator(cut(line.param(2), kRestText));
            break;
        case numeric::RPL_WHOISIDLE: {
            const std::string_view signOn = line.param(3);
            // The sign-on time is a number; older servers send only the idle seconds.
            shown = texts().whoisIdle(durationText(leadingNumber(line.param(2))),
                                         isDecimal(signOn) && !line.isTrailing(3)
                                             ? topicTimeText(leadingNumber(signOn))
                                             : std::string());
            break;
        }
        case numeric::RPL_WHOISCHANNELS:
            shown = texts().whoisChannels(cut(withoutTrailingSpace(line.param(2)), kRestText));
            break;
        case numeric::RPL_WHOISACCOUNT:
            shown = texts().whoisAccount(cut(line.param(2), kNickText));
            break;
        case numeric::RPL_WHOISACTUALLY: {
            // "nick [user@host] ip :actually using host": the middle parameters.
            std::string address;
            for (size_t i = 2; i < line.paramCount; ++i) {
                if (line.isTrailing(i) && i > 2) break;
                if (!address.empty()) address += ' ';
                address += line.param(i);
            }
            shown = texts().whoisActually(cut(address, kRestText));
            break;
        }
        case numeric::RPL_WHOISSECURE:
            shown = texts().whoisSecure();
            break;
        default:
            return;
    }
    whois->lines.push_back(std::move(shown));
}

void ServerHandlers::OnEndOfWhois(const ParsedLine& line) {
    const std::string_view nick = cut(line.param(1), kNickText);
    Whois* whois = pendingWhois(nick);
    if (whois == nullptr) return;
    // Moved out before the erase, since erasing invalidates the whois pointer.
    const Whois done = std::move(*whois);
    whois_.erase(whois_.begin() + (whois - whois_.data()));
    // A nick that is not there: the error reply (401) said so where it was asked.
    if (done.lines.empty()) return;
    showForOrigin(done.origin, texts().whoisHead(done.nick));
    // The head comes first, then the lines in the order their replies arrived.
    for (const std::string& shown : done.lines) showForOrigin(done.origin, shown);
}

void ServerHandlers::OnAwayReply(const ParsedLine& line) {
    const std::string_view nick = cut(line.param(1), kNickText);
    const std::string_view message = cut(line.param(2), kMessageText);
    if (nick.empty()) return;
    // While a WHOIS for the nick is pending, the away reply joins its block instead of following
    // the once-per-message rule below.
    if (Whois* whois = pendingWhois(nick)) {
        if (whois->lines.size() < kWhoisLines)
            whois->lines.push_back(texts().whoisAway(message));
        return;
    }
    // The answer to each message we send them: shown once for each away message.
    const std::string folded = features_.names().fold(nick);
    const auto seen = std::find_if(awayShown_.begin(), awayShown_.end(),
                                   [&](const auto& entry) { return entry.first == folded; });
    if (seen != awayShown_.end()) {
        // The same away message again shows nothing; a new message replaces the old one and is
        // shown.
        if (seen->second == message) return;
        seen->second = message;
    } else {
        // At 64 nicks the oldest entry is dropped, so that nick's unchanged message may be shown
        // again.
        if (awayShown_.size() >= kAwayShown) awayShown_.erase(awayShown_.begin());
        awayShown_.emplace_back(folded, message);
    }
    const std::string shown = texts().awayReply(nick, message);
    // An open private window for the nick takes the line first; otherwise it goes where the user
    // last typed, or to the status window.
    if (context_.privateWindows) {
        if (PrivateView* window = context_.privateWindows->find(nick)) {
            window->appendOwnLine(shown);
            return;
        }
    }
    showForOrigin(context_.events.typedOrigin().value_or(std::string()), shown);
}

void ServerHandlers::forgetAwayShown(std::string_view nick) {
    const std::string folded = features_.names().fold(nick);
    // Removing the entry lets the next 301 for the nick show even an unchanged message.
    std::erase_if(awayShown_, [&](const auto& entry) { return entry.first == folded; });
}

void ServerHandlers::OnUnaway(const ParsedLine&) {
    noteInStatus(texts().ownBack());
    context_.events.ownAwayChanged(false);
}

void ServerHandlers::OnNowAway(const ParsedLine&) {
    noteInStatus(texts().ownAway());
    context_.events.ownAwayChanged(true);
}

bool ServerHandlers::ignoredSender(const ParsedLine& line) {
    IgnoreList* list = context_.ignoreList;
    // Nothing is dropped when there is no list, no sender nick (lines from the server itself), or
    // when the sender is ourselves.
    if (list == nullptr || list->empty() || line.Nick.empty() || isOwnNick(line.Nick)) return false;
    std::string userHost;
    // With neither a user nor a host, the mask is left empty rather than a lone "@".
    if (!line.User.empty() || !line.Host.empty())
        userHost = std::string(line.User) + "@" + std::string(line.Host);
    if (!list->isIgnored(line.Nick, userHost)) return false;
    // noteDue decides when the status note is written, so a flood of ignored talk does not give
    // one note per line.
    if (list->noteDue()) noteInStatus(texts().ignoredTalk(cut(line.Nick, kNickText)));
    return true;
}

}  // namespace quib
