// What the server says about channels and about us: MODE and TOPIC from users and servers, and
// the numeric replies of registration, channel modes, topics, names, bans and the channel
// listing.
#include <array>
#include <string>

#include "core/channel/ChannelWindowList.h"
#include "core/irc/ChannelListing.h"
#include "core/irc/FieldText.h"
#include "core/irc/ModeChanges.h"
#include "core/irc/Numerics.h"
#include "core/platform/Cp949.h"
#include "core/platform/Number.h"
#include "core/session/EventTexts.h"
#include "core/session/HandlerText.h"
#include "core/session/ServerHandlers.h"
#include "core/session/TimeText.h"

namespace quib {

using namespace handlerText;

namespace {

// The space-separated words of a text, runs of spaces counting as one separator.
template <class Visit>
void forEachWord(std::string_view text, Visit&& visit) {
    while (true) {
        std::string_view rest;
        std::string_view word = nextToken(text, rest);
        if (word.empty()) return;
        visit(word);
        text = rest;
    }
}

// The mode letters of a MODE line or a 324 reply and their arguments, in order.  A line carries
// far fewer arguments than this; any beyond them are left out.
struct ModeWords {
    static constexpr size_t kMaxArguments = 16;
    std::string_view letters;
    std::array<std::string_view, kMaxArguments> arguments{};
    size_t count = 0;

    void add(std::string_view word) {
        if (!word.empty() && count < kMaxArguments) arguments[count++] = word;
    }
};

ModeWords modeWords(const ParsedLine& line, size_t lettersAt) {
    ModeWords words;
    auto add = [&words](std::string_view word) { words.add(withoutColon(word)); };
    std::string_view letters = line.param(lettersAt);
    if (line.isTrailing(lettersAt)) {
        // ":+o bob": the colon took the arguments into one parameter with the letters.
        const size_t space = letters.find(' ');
        if (space != std::string_view::npos) forEachWord(letters.substr(space + 1), add);
        letters = letters.substr(0, space);
    } else {
        for (size_t i = lettersAt + 1; i < line.paramCount; ++i) {
            if (line.isTrailing(i))
                forEachWord(line.param(i), add);
            else
                add(line.param(i));
        }
    }
    words.letters = letters;
    return words;
}

// The parameters from `index` on as the server wrote them, but without the colon that marks the
// trailing one ("+b :*!*@spam" shows as "+b *!*@spam").
std::string shownParams(const ParsedLine& line, size_t index) {
    const std::string_view raw = line.rawFrom(index);
    if (!line.hasTrailing || index >= line.paramCount)
        return std::string(withoutTrailingSpace(raw));
    const char* colon = line.params[line.paramCount - 1].data() - 1;
    if (colon < raw.data() || colon >= raw.data() + raw.size() || *colon != ':')
        return std::string(withoutTrailingSpace(raw));
    const size_t at = size_t(colon - raw.data());
    std::string shown(raw.substr(0, at));
    shown += raw.substr(at + 1);
    return std::string(withoutTrailingSpace(shown));
}

// Who made a change: a user's nick, or the name of the server that made it.
std::string_view changedBy(const ParsedLine& line) {
    return line.form == ParsedLine::Form::ServerPrefix ? withoutColon(line.Server) : line.Nick;
}

// "+tnkl * 10": the flags, key and limit a 324 reply reports.
void applyChannelModes(ChannelState& channel, const ModeWords& modes) {
    // The limit is the argument of "l": the key's argument, when "k" comes first, is before it.
    // A server that hides the key from us sends "*" in its place, or nothing at all; then the
    // limit is the last argument.
    const auto& words = modes.arguments;
    const size_t wordCount = std::min<size_t>(modes.count, 2);
    const std::string_view letters = modes.letters;
    const size_t limitLetter = letters.find('l');
    const size_t keyBeforeLimit =
        limitLetter != std::string_view::npos &&
                letters.substr(0, limitLetter).find('k') != std::string_view::npos
            ? 1
            : 0;
    const std::string_view limit =
        wordCount == 0 ? std::string_view() : words[std::min(keyBeforeLimit, wordCount - 1)];

    for (char letter : letters) {
        switch (letter) {
            case 'i':
            case 'm':
            case 'n':
            case 'p':
            case 's':
            case 't':
                channel.setFlag(letter, true);
                break;
            case 'k':
                channel.setKeySet(true);
                break;
            case 'l':
                channel.setLimit(true, limit);
                break;
            default:
                break;
        }
    }
}

}  // namespace

void ServerHandlers::OnMode(const ParsedLine& line) {
    // Other channels and user modes change nothing the windows show.
    if (line.isTrailing(0) || !isChannelName(line.param(0))) return;
    const FieldText<kRestText> channel(line.param(0));
    const std::string modeText = shownParams(line, 1);
    const FieldText<kNickText> nick(changedBy(line));
    const FieldText<kRestText> shownModes(modeText);
    Channel* window = context_.channels.findByName(channel.view());
    if (window == nullptr) return;
    ChatMessage message = messageOf(line, MessageKind::Mode, nick.view());
    message.target = channel.view();
    message.text = shownModes.view();
    show(*window, message);

    const ModeWords words = modeWords(line, 1);
    const std::vector<std::string_view> arguments(words.arguments.begin(),
                                                  words.arguments.begin() + words.count);
    ChannelState& state = window->state;
    for (const ModeChange& change :
         ModeChanges::of(withoutColon(words.letters), arguments, features_))
        applyModeChange(state, change);
}

void ServerHandlers::applyModeChange(ChannelState& state, const ModeChange& change) {
    switch (change.kind) {
        case ModeChange::Kind::Member:
            state.applyMemberMode(change.argument, change.adding, change.letter);
            break;
        case ModeChange::Kind::Key:
            state.setKeySet(change.adding);
            if (!change.adding)
                state.setKey({});
            else if (change.argument != "*")
                state.setKey(change.argument);
            break;
        case ModeChange::Kind::Limit:
            if (change.adding)
                state.setLimit(true, change.argument);
            else
                state.setLimit(false);
            break;
        case ModeChange::Kind::Flag:
            state.setFlag(change.letter, change.adding);
            break;
        case ModeChange::Kind::List:
        case ModeChange::Kind::Setting:
            break;  // nothing the window shows
    }
}

void ServerHandlers::OnTopic(const ParsedLine& line) {
    const FieldText<kRestText> channel(line.param(0));
    const FieldText<kNickText> nick(changedBy(line));
    const FieldText<kRestText> topic(line.restFrom(1));
    Channel* window = context_.channels.findByName(channel.view());
    if (window == nullptr) return;
    ChatMessage message = messageOf(line, MessageKind::Topic, nick.view());
    message.target = channel.view();
    message.text = topic.view();
    show(*window, message);
    window->state.setTopic(topic.view());
}

// ---- registration ----

void ServerHandlers::OnWelcome(const ParsedLine&) {
    context_.events.welcomeReceived();
}

void ServerHandlers::OnIsupport(const ParsedLine& line) {
    if (features_.apply(line)) applyMemberRules();
    context_.events.featuresChanged();
}

// "302 me :me=+~user@host other*=-u@h": the entry of our nick gives the host the server sees
// us at ("*" marks an operator, "+" or "-" present or away).
void ServerHandlers::OnUserhostReply(const ParsedLine& line) {
    const std::string& ownNick = context_.server.OwnNick();
    forEachWord(line.restFrom(1), [&](std::string_view entry) {
        const size_t equals = entry.find('=');
        const size_t at = entry.rfind('@');
        if (equals == std::string_view::npos || at == std::string_view::npos || at < equals) return;
        std::string_view nick = entry.substr(0, equals);
        if (!nick.empty() && nick.back() == '*') nick.remove_suffix(1);
        if (nick.empty() || !features_.names().equal(nick, ownNick)) return;
        const std::string_view host = entry.substr(at + 1);
        if (!host.empty()) context_.events.ownHostSeen(host);
    });
}

// 432, 433, 436, 437 name the nick refused; 461 to our NICK (a server that finds no nick in
// Korean letters) names the command.  Before the welcome the registration tries another nick.
void ServerHandlers::OnNickRefused(const ParsedLine& line) {
    const bool toNick = leadingNumber(line.Command) != numeric::ERR_NEEDMOREPARAMS;
    if (toNick || line.param(1) == "NICK") {
        const std::string refused(toNick ? line.param(1) : context_.server.OwnNick());
        if (context_.events.nickRefused(refused, line.restFrom(2))) return;
    }
    takeTargetAsOwnNick(line);
    showTypedError(line);
}

// ---- channel replies ----

Channel* ServerHandlers::replyChannel(const ParsedLine& line) const {
    return context_.channels.findByName(line.param(1));
}

void ServerHandlers::OnChannelModes(const ParsedLine& line) {
    if (Channel* window = replyChannel(line)) applyChannelModes(window->state, modeWords(line, 2));
}

void ServerHandlers::OnTopicReply(const ParsedLine& line) {
    if (Channel* window = replyChannel(line)) window->state.setTopic(line.restFrom(2));
}

void ServerHandlers::OnTopicWhoTime(const ParsedLine& line) {
    Channel* window = replyChannel(line);
    if (window == nullptr) return;
    const FieldText<kRestText> setter(line.param(2));
    const int64_t time = leadingNumber(line.param(3));
    window->state.setTopicSetter(setter.view(), time);
    std::string when = topicTimeText(time);
    if (texts().utf8()) when = cp949::toUnicode(when).toStdString();
    appendLine(*window, texts().topicSetAt(when, setter.view()));
}

// "= #chan :@alice +bob carol": kind, channel, names.
void ServerHandlers::OnNamesReply(const ParsedLine& line) {
    if (line.paramCount < 4) return;
    Channel* window = context_.channels.findByName(line.param(2));
    if (window == nullptr) return;
    std::vector<NickListModel::Entry> entries;
    std::string_view first;
    const MemberPrefixes& prefixes = features_.prefixes();
    forEachWord(line.restFrom(3), [&](std::string_view name) {
        if (first.empty())
            first = name;
        else
            entries.push_back(NickListModel::entryOfName(name, prefixes));
    });
    if (!first.empty()) entries.push_back(NickListModel::entryOfName(first, prefixes));
    // The first reply of a listing replaces what the window had.
    ChannelState& state = window->state;
    if (!state.namesQueued()) namesQueuedFor_.push_back(state.name());
    state.queueNames(std::move(entries), namesFresh_);
    namesFresh_ = false;
}

void ServerHandlers::OnEndOfNames(const ParsedLine& line) {
    namesFresh_ = true;
    Channel* window = replyChannel(line);
    if (window == nullptr) return;
    window->state.commitNames();
    std::erase(namesQueuedFor_, window->state.name());
}

void ServerHandlers::commitQueuedNames() {
    for (const std::string& name : namesQueuedFor_)
        if (Channel* channel = context_.channels.findByName(name)) channel->state.commitNames();
    namesQueuedFor_.clear();
}

void ServerHandlers::OnBanEntry(const ParsedLine& line) {
    Channel* window = replyChannel(line);
    // Only the listing this program asked for fills the list.
    if (window == nullptr || !window->state.banListingOpen()) return;
    // The time is our own Korean words: in the server's encoding, like the mask beside it.
    std::string when = banTimeText(leadingNumber(line.param(4)));
    if (texts().utf8()) when = cp949::toUnicode(when).toStdString();
    window->state.addBan({std::string(line.param(3)), std::string(line.param(2)), std::move(when)});
}

void ServerHandlers::OnEndOfBans(const ParsedLine& line) {
    Channel* window = replyChannel(line);
    if (window != nullptr && window->state.banListingOpen()) window->state.endBans();
}

// ---- the channel listing ----

// 321 starts a listing, 322 "#chan 5 :topic" is one channel of it, 323 ends it; 263 "LIST
// :try again later" is the server refusing it.
void ServerHandlers::OnChannelListReply(const ParsedLine& line) {
    ChannelListing* list = context_.channelList;
    if (!list) return;
    switch (leadingNumber(line.Command)) {
        case numeric::RPL_LISTSTART:
            list->listStart();
            break;
        case numeric::RPL_LIST: {
            if (line.paramCount < 2 || line.isTrailing(1)) return;  // no channel in it
            // Some servers leave out the count or the topic.
            const bool counted = line.paramCount >= 3 && !line.isTrailing(2);
            list->addEntry(line.param(1),
                           counted ? std::optional(line.param(2)) : std::nullopt,
                           line.restFrom(counted ? 3 : 2));
            break;
        }
        case numeric::RPL_LISTEND:
            list->listEnd();
            break;
        case numeric::RPL_TRYAGAIN:
            if (line.param(1) == "LIST") list->abandon();
            break;
        default:
            break;
    }
}

}  // namespace quib
