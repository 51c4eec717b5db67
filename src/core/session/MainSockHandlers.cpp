// What the client does with each server line: PING, channel talk and CTCP, membership and state
// events, the numeric replies it cares about, and the display-line and nick-list operations
// that reach the channel windows.
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/NickListModel.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/channel/ChannelView.h"
#include "core/dcc/DccOfferHandler.h"
#include "core/session/EventTexts.h"
#include "core/session/FieldText.h"
#include "core/session/MainSock.h"

#include "core/platform/Cp949.h"
#include "core/session/TimeText.h"

namespace quib {

namespace {

// Widths of the texts cut from a line (terminating NUL included).
constexpr size_t kNickText = 64;
constexpr size_t kMessageText = 512;
constexpr size_t kRestText = 1024;

// Room for the CR LF that ends a display line cut to fit.
constexpr size_t kLineEnd = 2;

bool isChannelName(std::string_view target) {
    return !target.empty() && std::string_view("#&+!").find(target[0]) != std::string_view::npos;
}

// A trailing parameter loses the colon that marks it.  Servers leave the colon out when the
// parameter is one word, and then nothing of the text itself may be lost.
std::string_view withoutColon(std::string_view text) {
    if (!text.empty() && text[0] == ':') text.remove_prefix(1);
    return text;
}

std::string_view withoutTrailingSpace(std::string_view text) {
    if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// Spaces in the text, not counting one in its last byte.
size_t countSpaces(std::string_view text) {
    size_t spaces = size_t(std::count(text.begin(), text.end(), ' '));
    if (!text.empty() && text.back() == ' ') --spaces;
    return spaces;
}

// Leading whitespace, an optional sign and the decimal digits that follow, like atoi, but
// saturating instead of overflowing on the huge numbers a server may send.
int64_t leadingNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const int digit = text[at] - '0';
        if (value > (INT64_MAX - digit) / 10) {
            value = INT64_MAX;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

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

using LineBuffer = std::array<char, MainSock::kLineCapacity>;

// Formats a display line into `buffer` and returns its length (at most capacity - 1).  A line
// that does not fit is cut before the character that would not fit whole and still ends in
// CR LF, so that the pane ends the line where it ends.
size_t formatDisplayLine(LineBuffer& buffer, const char* format, va_list args) {
    const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    if (written < 0) return 0;
    if (size_t(written) < buffer.size()) return size_t(written);
    const size_t kept =
        fitOnCharBoundary({buffer.data(), buffer.size() - 1}, buffer.size() - 1 - kLineEnd);
    buffer[kept] = '\r';
    buffer[kept + 1] = '\n';
    buffer[kept + 2] = '\0';
    return kept + kLineEnd;
}

// "+tnkl * 10": letters, then their arguments.
void showChannelModes(ChannelView& window, std::string_view modes) {
    std::string_view letters = modes;
    std::string_view arguments;
    if (modes.find(' ') != std::string_view::npos) letters = nextToken(modes, arguments);

    // The limit is the argument of "l": the key's argument, when "k" comes first, is before it.
    // A server that hides the key from us sends "*" in its place, or nothing at all; then the
    // limit is the last argument.
    std::array<std::string_view, 2> words{};
    size_t wordCount = 0;
    forEachWord(arguments, [&](std::string_view word) {
        if (wordCount < words.size()) words[wordCount++] = word;
    });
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
                window.setFlagMode(letter, true);
                break;
            case 'k':
                window.setKeyMode(true);
                break;
            case 'l':
                window.setLimitMode(true, limit);
                break;
            default:
                break;
        }
    }
}

}  // namespace

// ---- dispatch ----

void MainSock::dispatchParsed(const ParsedLine& line) {
    switch (line.form) {
        case ParsedLine::Form::NoPrefix:
            OnPing(line);
            return;
        case ParsedLine::Form::ServerPrefix:
            OnServerLine(line);
            return;
        case ParsedLine::Form::UserPrefix:
            break;
        case ParsedLine::Form::Ignored:
            return;
    }
    const std::string_view command = line.Command;
    if (command == "PRIVMSG")
        OnPrivmsg(line);
    else if (command == "NICK")
        OnNick(line);
    else if (command == "JOIN")
        OnJoin(line);
    else if (command == "PART")
        OnPart(line);
    else if (command == "QUIT")
        OnQuit(line);
    else if (command == "MODE")
        OnMode(line);
    else if (command == "TOPIC")
        OnTopic(line);
    else if (command == "KICK")
        OnKick(line);
    // INVITE, NOTICE and everything else: only the status log shows them.
}

void MainSock::OnPing(const ParsedLine& line) {
    if (cp949::equalsIgnoringCase(line.Command, "PING")) {
        const FieldText<kRestText> token(withoutColon(line.Rest));
        Send("PONG :%s\r\n", token.c_str());
        return;
    }
    if (!line.Command.empty() && line.Command[0] == 'P')
        context().prompter.message(nullptr, "Critical Error! (Ping Pong area)", "Error!");
}

void MainSock::OnPrivmsg(const ParsedLine& line) {
    std::string_view afterTarget;
    const std::string_view target = nextToken(line.Rest, afterTarget);
    std::string_view text = afterTarget.substr(0, fitOnCharBoundary(afterTarget, kMessageText - 1));
    text = withoutColon(withoutTrailingSpace(text));
    const bool ctcp = !text.empty() && text[0] == '\x01';
    const FieldText<kNickText> nick(line.Nick);

    if (isChannelName(target)) {
        // The whole name finds the window, however long the server let it be.
        const std::string_view channel = target;
        if (!ctcp) {
            const FieldText<kMessageText> message(text);
            ShowLine(channel, "%s<%s>%s %s\r\n", kBold, nick.c_str(), kBold, message.c_str());
            return;
        }
        // "\x01ACTION text\x01": the action is shown only when the closing byte is there.
        if (text.substr(1, 6) != "ACTION" || text.size() < 8 || text.back() != '\x01') return;
        text.remove_suffix(1);
        const FieldText<kMessageText> action(text.substr(std::min<size_t>(8, text.size())));
        ShowLine(channel, "%s* %s %s\r\n", kActionColour, nick.c_str(), action.c_str());
        return;
    }

    // To us: only CTCP DCC requests are taken; other private text and CTCP go unanswered.
    if (!ctcp) return;
    std::string_view body = text.substr(1);
    body = body.substr(0, body.find('\x01'));
    std::string_view afterWord;
    if (nextToken(body, afterWord) != "DCC") return;
    std::string_view unused;
    const std::string_view request = nextToken(afterWord, unused);
    const std::string peer(nick.view());
    const std::string wholeBody(body);
    if (request == "CHAT")
        dccHandler().OnDccChatOffer(peer, wholeBody);
    else if (request == "SEND")
        dccHandler().OnDccSendOffer(peer, wholeBody);
    else if (request == "RESUME")
        dccHandler().OnDccResume(peer, wholeBody);
    else if (request == "ACCEPT")
        dccHandler().OnDccAccept(peer, wholeBody);
}

// ---- membership and state events ----

void MainSock::OnNick(const ParsedLine& line) {
    const FieldText<kNickText> oldNick(line.Nick);
    const FieldText<kNickText> newNick(withoutColon(line.Rest));
    if (newNick.empty()) return;
    const EventTexts& texts = EventTexts::get();
    if (oldNick.view() == OwnNick()) {
        setOwnNick(newNick.view());
        ApplyToNick("CHANGENICK", newNick.view(), oldNick.view(), texts.ownNick.c_str(),
                    kEventColour, oldNick.c_str(), newNick.c_str());
        saveOwnNick();
        return;
    }
    ApplyToNick("CHANGENICK", newNick.view(), oldNick.view(), texts.otherNick.c_str(), kEventColour,
                oldNick.c_str(), newNick.c_str());
}

void MainSock::OnJoin(const ParsedLine& line) {
    const FieldText<kRestText> channel(withoutColon(line.Rest));
    if (channel.empty()) return;  // a window without a name could never be found again
    const EventTexts& texts = EventTexts::get();
    ChannelView* window = Windows().findByName(channel.view());

    if (line.Nick == OwnNick()) {
        if (window == nullptr) {
            window = Windows().add(std::string(channel.view()));
            window->restoreSettings();
        }
        ShowLine(channel.view(), texts.ownJoin.c_str(), kEventColour, channel.c_str());
        window->prepareForJoin();
        Send("MODE %s\r\n", channel.c_str());
        context().joinedChannels.append(std::string(channel.view()));
        return;
    }

    const FieldText<kNickText> nick(line.Nick);
    ShowLine(channel.view(), texts.otherJoin.c_str(), kEventColour, nick.c_str());
    if (window != nullptr) {
        window->nickList().add(std::string(nick.view()), Rank::Plain);
        window->refreshMemberCount();
    }
}

void MainSock::OnPart(const ParsedLine& line) {
    // "#chan", "#chan :reason", or ":#chan" from servers that mark the only parameter.
    std::string_view afterChannel;
    std::string_view channelToken = nextToken(line.Rest, afterChannel);
    const bool channelWasTrailing = !channelToken.empty() && channelToken[0] == ':';
    const FieldText<kRestText> channel(withoutColon(channelToken));
    if (channel.empty()) return;

    if (line.Nick == OwnNick()) {
        // The channel is the first word, so that a part that the server echoes with a reason
        // (some send an empty one every time) still closes the window.
        JoinedChannelModel& joined = context().joinedChannels;
        if (joined.findPrefix(channel.view()) < 0) return;
        const int row = joined.findExact(channel.view());
        if (row >= 0) joined.removeAt(row);
        Windows().remove(Windows().findByName(channel.view()));
        return;
    }

    const EventTexts& texts = EventTexts::get();
    const FieldText<kNickText> nick(line.Nick);
    // The reason is shown as received, its colon included.  Some servers add an empty reason
    // to every part; that is no reason to show.
    const bool hasReason =
        !channelWasTrailing && line.Rest.find(':') != std::string_view::npos &&
        withoutColon(afterChannel).find_first_not_of(' ') != std::string_view::npos;
    if (hasReason) {
        const FieldText<kRestText> reason(afterChannel);
        ShowLine(channel.view(), texts.partWithReason.c_str(), kEventColour, nick.c_str(),
                 reason.c_str());
    } else {
        ShowLine(channel.view(), texts.part.c_str(), kEventColour, nick.c_str());
    }
    RemoveNickFromChannel(nick.view(), channel.view());
    if (ChannelView* window = Windows().findByName(channel.view())) window->refreshMemberCount();
}

void MainSock::OnQuit(const ParsedLine& line) {
    const EventTexts& texts = EventTexts::get();
    const FieldText<kNickText> nick(line.Nick);
    const FieldText<kRestText> message(withoutColon(line.Rest));
    if (!message.empty()) {
        ApplyToNick("DELNICK", {}, nick.view(), texts.quitWithMessage.c_str(), kQuitColour,
                    nick.c_str(), message.c_str());
    } else {
        ApplyToNick("DELNICK", {}, nick.view(), texts.quit.c_str(), kQuitColour, nick.c_str());
    }
}

void MainSock::OnMode(const ParsedLine& line) {
    if (line.Rest.empty() || line.Rest[0] != '#') return;  // other channels and user modes
    std::string_view modeText;
    const FieldText<kRestText> channel(nextToken(line.Rest, modeText));
    modeText = withoutTrailingSpace(modeText);
    const FieldText<kNickText> nick(line.Nick);
    const FieldText<kRestText> shownModes(modeText);
    ShowLine(channel.view(), EventTexts::get().mode.c_str(), kEventColour, nick.c_str(),
             shownModes.c_str());

    std::string_view letters = modeText;
    std::string_view arguments;
    const bool hasArguments = countSpaces(modeText) > 0;
    if (hasArguments) letters = nextToken(modeText, arguments);
    letters = withoutColon(letters);

    // Modes that take a member or a value are paired with the arguments by position; the
    // others only switch an indicator.  A line carries far fewer than these; any beyond them
    // are left out.
    constexpr size_t kMaxParameterModes = 16;
    constexpr size_t kMaxFlagModes = 7;
    struct Mode {
        char sign;
        char letter;
    };
    std::array<Mode, kMaxParameterModes> parameterModes{};
    std::array<Mode, kMaxFlagModes> flagModes{};
    size_t parameterCount = 0;
    size_t flagCount = 0;
    auto addParameterMode = [&](Mode m) {
        if (parameterCount < kMaxParameterModes) parameterModes[parameterCount++] = m;
    };
    auto addFlagMode = [&](Mode m) {
        if (flagCount < kMaxFlagModes) flagModes[flagCount++] = m;
    };
    char sign = '+';
    for (char letter : letters) {
        switch (letter) {
            case '+':
            case '-':
                sign = letter;
                break;
            case 'o':
            case 'v':
            case 'k':
                addParameterMode({sign, letter});
                break;
            case 'l':
                if (sign == '+' && hasArguments)
                    addParameterMode({'+', 'l'});
                else
                    addFlagMode({'-', 'l'});
                break;
            case 'p':
            case 's':
            case 'm':
            case 'n':
            case 't':
            case 'i':
                addFlagMode({sign, letter});
                break;
            default:
                break;
        }
    }

    size_t next = 0;
    std::array<std::string_view, kMaxParameterModes> words{};
    forEachWord(arguments, [&](std::string_view word) {
        if (next < words.size()) words[next++] = withoutColon(word);
    });
    for (size_t j = 0; j < parameterCount; ++j) {
        const char mode[3] = {parameterModes[j].sign, parameterModes[j].letter, '\0'};
        ApplyNickMode(words[j], channel.view(), mode);
    }

    ChannelView* window = Windows().findByName(channel.view());
    if (window == nullptr) return;
    for (size_t j = 0; j < flagCount; ++j) {
        if (flagModes[j].letter == 'l')
            window->setLimitMode(false);
        else
            window->setFlagMode(flagModes[j].letter, flagModes[j].sign == '+');
    }
}

void MainSock::OnTopic(const ParsedLine& line) {
    std::string_view afterChannel;
    const FieldText<kRestText> channel(nextToken(line.Rest, afterChannel));
    const FieldText<kNickText> nick(line.Nick);
    const FieldText<kRestText> topic(withoutColon(afterChannel));
    ShowLine(channel.view(), EventTexts::get().topic.c_str(), kEventColour, nick.c_str(),
             topic.c_str());
    if (ChannelView* window = Windows().findByName(channel.view())) window->setTopic(topic.view());
}

void MainSock::OnKick(const ParsedLine& line) {
    std::string_view afterChannel;
    const FieldText<kRestText> channel(nextToken(line.Rest, afterChannel));
    std::string_view afterVictim;
    const FieldText<kNickText> victim(nextToken(afterChannel, afterVictim));
    if (channel.empty() || victim.empty()) return;
    const bool hasReason = line.Rest.find(':') != std::string_view::npos;
    const FieldText<kRestText> reason(hasReason ? withoutColon(afterVictim) : std::string_view());
    const FieldText<kNickText> kicker(line.Nick);
    const EventTexts& texts = EventTexts::get();
    ChannelView* window = Windows().findByName(channel.view());

    if (victim.view() == OwnNick()) {
        JoinedChannelModel& joined = context().joinedChannels;
        if (joined.findPrefix(channel.view()) < 0) return;
        if (window != nullptr) {
            window->nickList().clear();
            window->refreshMemberCount();
        }
        const int row = joined.findExact(channel.view());
        if (row >= 0) joined.removeAt(row);
        // Straight back in; the window stays and the new JOIN takes it up again.
        Send("JOIN %s\r\n", channel.c_str());
        Send("MODE %s\r\n", channel.c_str());
        if (hasReason) {
            ShowLine(channel.view(), texts.ownKickWithReason.c_str(), kEventColour, kicker.c_str(),
                     reason.c_str());
        } else {
            ShowLine(channel.view(), texts.ownKick.c_str(), kEventColour, kicker.c_str());
        }
        return;
    }

    if (hasReason) {
        ShowLine(channel.view(), texts.otherKickWithReason.c_str(), kEventColour, kicker.c_str(),
                 victim.c_str(), reason.c_str());
    } else {
        ShowLine(channel.view(), texts.otherKick.c_str(), kEventColour, kicker.c_str(),
                 victim.c_str());
    }
    RemoveNickFromChannel(victim.view(), channel.view());
    if (window != nullptr) window->refreshMemberCount();
}

// ---- numeric replies ----

void MainSock::OnServerLine(const ParsedLine& line) {
    const std::string_view command = line.Command;
    // Only numeric replies carry our nick in their target field.  Other server lines carry a
    // channel, "AUTH" or the server's own name there (a PONG to a typed /PING, for one), and
    // taking that as our nick would stop every own JOIN, PART and KICK being recognised.
    const bool isNumeric =
        !command.empty() && command.size() <= 3 &&
        std::all_of(command.begin(), command.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!isNumeric) return;
    setOwnNick(line.Target);

    const int64_t numeric = leadingNumber(command);
    if (numeric == 353) {
        OnNamesReply(line.Params);
        return;
    }
    std::string_view afterChannel;
    const std::string_view channel = nextToken(line.Params, afterChannel);
    if (numeric == 366) NamesFresh = true;
    if (numeric != 324 && numeric != 332 && numeric != 333 && numeric != 366 && numeric != 367 &&
        numeric != 368)
        return;
    ChannelView* window = Windows().findByName(channel);
    if (window == nullptr) return;

    switch (numeric) {
        case 324:
            showChannelModes(*window, withoutTrailingSpace(afterChannel));
            break;
        case 332:
            window->setTopic(withoutColon(afterChannel));
            break;
        case 333: {
            std::string_view timeText;
            const FieldText<kRestText> setter(nextToken(afterChannel, timeText));
            const std::string when = topicTimeText(leadingNumber(timeText));
            const FieldText<kRestText> channelText(channel);
            ShowLine(channelText.view(), EventTexts::get().topicSetAt.c_str(), kEventColour,
                     when.c_str(), setter.c_str());
            break;
        }
        case 366:
            window->refreshMemberCount();
            break;
        case 367: {
            std::string_view afterMask;
            const std::string_view mask = nextToken(afterChannel, afterMask);
            std::string_view timeText;
            const std::string_view setter = nextToken(afterMask, timeText);
            window->addBanEntry(setter, mask, banTimeText(leadingNumber(timeText)));
            break;
        }
        case 368:
            window->endBanList();
            break;
        default:
            break;
    }
}

// "= #chan :@alice +bob carol": kind, channel, names.
void MainSock::OnNamesReply(std::string_view params) {
    const size_t spaces = countSpaces(params);
    if (spaces < 2) return;
    std::string_view afterKind;
    nextToken(params, afterKind);
    std::string_view afterChannel;
    const std::string_view channel = nextToken(afterKind, afterChannel);
    ChannelView* window = Windows().findByName(channel);
    if (window == nullptr) return;

    std::string_view firstName;
    std::string_view furtherNames;
    if (spaces >= 3)
        firstName = nextToken(afterChannel, furtherNames);
    else
        firstName = afterChannel.substr(0, afterChannel.find(' '));

    NickListModel& nicks = window->nickList();
    if (NamesFresh) {
        // The first reply of a listing replaces what the window had.
        NamesFresh = false;
        nicks.clear();
    }
    std::vector<NickListModel::Entry> entries;
    auto addName = [&entries](std::string_view name) {
        if (!name.empty()) entries.push_back({std::string(name), rankOfCaption(name)});
    };
    forEachWord(furtherNames, addName);
    addName(withoutColon(firstName));
    nicks.addMany(std::move(entries));
}

// ---- display lines and nick-list operations ----

void MainSock::ShowLine(std::string_view channel, const char* format, ...) {
    if (format == nullptr) return;
    ChannelView* window = Windows().findByName(channel);
    if (window == nullptr) return;
    LineBuffer buffer;
    va_list args;
    va_start(args, format);
    const size_t length = formatDisplayLine(buffer, format, args);
    va_end(args);
    window->appendLine({buffer.data(), length});
}

void MainSock::ApplyToNick(std::string_view action, std::string_view newNick,
                           std::string_view oldNick, const char* format, ...) {
    const bool deleting = action == "DELNICK";
    if (!deleting && action != "CHANGENICK") return;
    LineBuffer buffer;
    size_t length = 0;
    bool formatted = false;
    va_list args;
    va_start(args, format);
    Windows().forEach([&](ChannelView& window) {
        NickListModel& nicks = window.nickList();
        const bool listed = deleting ? nicks.remove(oldNick) : nicks.rename(oldNick, newNick);
        if (!listed || format == nullptr) return;
        if (!formatted) {
            va_list copy;
            va_copy(copy, args);
            length = formatDisplayLine(buffer, format, copy);
            va_end(copy);
            formatted = true;
        }
        window.appendLine({buffer.data(), length});
    });
    va_end(args);
    Windows().forEach([](ChannelView& window) { window.refreshMemberCount(); });
}

void MainSock::RemoveNickFromChannel(std::string_view nick, std::string_view channel) {
    if (ChannelView* window = Windows().findByName(channel)) window->nickList().remove(nick);
}

void MainSock::ApplyNickMode(std::string_view argument, std::string_view channel,
                             std::string_view mode) {
    ChannelView* window = Windows().findByName(channel);
    if (window == nullptr) return;
    if (mode == "+o" || mode == "-o" || mode == "+v" || mode == "-v")
        window->nickList().applyMode(argument, mode);
    else if (mode == "+k")
        window->setKeyMode(true);
    else if (mode == "-k")
        window->setKeyMode(false);
    else if (mode == "+l")
        window->setLimitMode(true, argument);
}

void MainSock::StartDccOffer(const char* kind, const std::string& nick) {
    DCCSock& record = DccSessions().add(nextDccId());
    record.kind = kind;
    record.peerNick = nick;
    if (record.kind == "SCHT") record.argument = "chat";
    if (!dccHandler().StartDccConnection(record)) DccSessions().remove(&record);
}

}  // namespace quib
