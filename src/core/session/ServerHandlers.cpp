#include "core/session/ServerHandlers.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/channel/Mention.h"
#include "core/channel/PrivateWindowList.h"
#include "core/irc/DccOfferHandler.h"
#include "core/irc/ChannelListing.h"
#include "core/platform/Cp949.h"
#include "core/platform/Number.h"
#include "core/platform/Prompter.h"
#include "core/session/EventTexts.h"
#include "core/irc/FieldText.h"
#include "core/irc/IrcServer.h"
#include "core/session/TimeText.h"

namespace quib {

namespace {

// Widths of the texts cut from a line (terminating NUL included).
constexpr size_t kNickText = 64;
constexpr size_t kMessageText = 512;
constexpr size_t kRestText = 1024;

// Room for the CR LF that ends a display line cut to fit.
constexpr size_t kLineEnd = 2;

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string line;
    for (std::string_view part : parts) line += part;
    return line;
}

bool isChannelName(std::string_view target) {
    return !target.empty() && std::string_view("#&+!").find(target[0]) != std::string_view::npos;
}

// A trailing parameter loses the colon that marks it.  Servers leave the colon out when the
// parameter is one word, and then nothing of the text itself may be lost.
std::string_view withoutColon(std::string_view text) {
    if (!text.empty() && text[0] == ':') text.remove_prefix(1);
    return text;
}

std::string_view withoutLineEnd(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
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

using LineBuffer = std::array<char, IrcServer::kLineCapacity>;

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

// The same line as formatting "%s%s..." with the parts, without the printf machinery: a
// channel message is the commonest line of all.
size_t joinDisplayLine(LineBuffer& buffer, std::initializer_list<std::string_view> parts) {
    const size_t room = buffer.size() - 1;
    size_t length = 0;
    for (std::string_view part : parts) {
        const size_t taken = std::min(part.size(), room - length);
        std::memcpy(buffer.data() + length, part.data(), taken);
        length += taken;
        if (taken < part.size()) {
            const size_t kept = fitOnCharBoundary({buffer.data(), room}, room - kLineEnd);
            buffer[kept] = '\r';
            buffer[kept + 1] = '\n';
            return kept + kLineEnd;
        }
    }
    return length;
}

// "+tnkl * 10": letters, then their arguments.
void applyChannelModes(ChannelState& channel, std::string_view modes) {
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

ServerHandlers::ServerHandlers(Context context) : context_(std::move(context)) {}

void ServerHandlers::reset() {
    namesFresh_ = true;
    if (context_.channelList) context_.channelList->abandon();
}

void ServerHandlers::readDone() {
    if (context_.channelList && context_.channelList->arriving()) context_.channelList->flush();
}

bool ServerHandlers::isOwnListingLine(std::string_view line) const {
    if (!context_.channelList || !context_.channelList->arriving()) return false;
    if (line.empty() || line.front() != ':') return false;
    const size_t afterPrefix = line.find(' ');
    if (afterPrefix == std::string_view::npos) return false;
    const std::string_view command = line.substr(afterPrefix + 1, 4);
    return command == "321 " || command == "322 " || command == "323 ";
}

// ---- dispatch ----

void ServerHandlers::dispatch(const ParsedLine& line) {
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
    else if (command == "NOTICE")
        OnNotice(line);
    else if (command == "KILL") {
        std::string_view reason;
        const std::string_view victim = nextToken(line.Rest, reason);
        OnKill(victim, line.Nick, reason);
    }
    // INVITE and everything else: only the status log shows them.
}

void ServerHandlers::OnPing(const ParsedLine& line) {
    if (cp949::equalsIgnoringCase(line.Command, "PING")) {
        const FieldText<kRestText> token(withoutColon(line.Rest));
        context_.server.Send("PONG :%s\r\n", token.c_str());
        return;
    }
    if (line.Command.empty() || line.Command[0] != 'P') return;
    // The box waits for nobody, and one is enough: while it is open, further ones are notes
    // in the status log.
    if (*pingPongBoxOpen_) {
        context_.statusLog.appendRaw("Critical Error! (Ping Pong area)\r\n");
        return;
    }
    *pingPongBoxOpen_ = true;
    context_.prompter.notify(nullptr, "Critical Error! (Ping Pong area)", "Error!",
                             [open = std::weak_ptr<bool>(pingPongBoxOpen_)] {
                                 if (auto flag = open.lock()) *flag = false;
                             });
}

void ServerHandlers::OnPrivmsg(const ParsedLine& line) {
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
            if (Channel* window = context_.channels.findByName(channel)) {
                // As "%s" would, the text ends at a NUL.
                const std::string_view shown = text.substr(0, text.find('\0'));
                LineBuffer buffer;
                const size_t length = joinDisplayLine(
                    buffer, {kBold, "<", nick.view(), ">", kBold, " ", shown, "\r\n"});
                appendLine(*window, {buffer.data(), length});
            }
            return;
        }
        // "\x01ACTION text\x01": the action is shown only when the closing byte is there.
        if (text.substr(1, 6) != "ACTION" || text.size() < 8 || text.back() != '\x01') return;
        text.remove_suffix(1);
        const FieldText<kMessageText> action(text.substr(std::min<size_t>(8, text.size())));
        show(channel, "%s* %s %s\r\n", kActionColour, nick.c_str(), action.c_str());
        return;
    }

    // To us: talk and actions go to the nick's private window; CTCP DCC requests are taken;
    // other CTCP requests are shown but never answered.
    if (!ctcp) {
        showPrivate(nick.view(), joined({kBold, "<", nick.view(), ">", kBold, " ", text, "\r\n"}));
        return;
    }
    std::string_view body = text.substr(1);
    body = body.substr(0, body.find('\x01'));
    std::string_view afterWord;
    const std::string_view word = nextToken(body, afterWord);
    if (word == "ACTION") {
        showPrivate(nick.view(),
                    joined({kActionColour, "* ", nick.view(), " ", afterWord, "\r\n"}));
        return;
    }
    if (word != "DCC") {
        const std::string_view request = body.substr(0, kRestText);
        noteInStatus(joined({kEventColour, "*** ", nick.view(), cp949::fromUtf8(" 님의 CTCP "),
                             request, cp949::fromUtf8(" 요청 (응답하지 않습니다)"), "\r\n"}));
        return;
    }
    std::string_view unused;
    const std::string_view request = nextToken(afterWord, unused);
    const std::string peer(nick.view());
    const std::string wholeBody(body);
    if (request == "CHAT")
        context_.dcc().OnDccChatOffer(peer, wholeBody);
    else if (request == "SEND")
        context_.dcc().OnDccSendOffer(peer, wholeBody);
    else if (request == "RESUME")
        context_.dcc().OnDccResume(peer, wholeBody);
    else if (request == "ACCEPT")
        context_.dcc().OnDccAccept(peer, wholeBody);
}

// ---- membership and state events ----

void ServerHandlers::OnNick(const ParsedLine& line) {
    const FieldText<kNickText> oldNick(line.Nick);
    const FieldText<kNickText> newNick(withoutColon(line.Rest));
    if (newNick.empty()) return;
    const EventTexts& texts = EventTexts::get();
    if (oldNick.view() == context_.server.OwnNick()) {
        context_.setOwnNick(newNick.view());
        applyToNick("CHANGENICK", newNick.view(), oldNick.view(), texts.ownNick.c_str(),
                    kEventColour, oldNick.c_str(), newNick.c_str());
        context_.saveOwnNick();
        return;
    }
    applyToNick("CHANGENICK", newNick.view(), oldNick.view(), texts.otherNick.c_str(), kEventColour,
                oldNick.c_str(), newNick.c_str());
    if (context_.privateWindows)
        context_.privateWindows->rename(oldNick.view(), std::string(newNick.view()));
}

// "NOTICE target :text" from a user: to a channel it is shown there, to us in the nick's
// private window; a CTCP reply is shown in the status window.
void ServerHandlers::OnNotice(const ParsedLine& line) {
    std::string_view afterTarget;
    const std::string_view target = nextToken(line.Rest, afterTarget);
    std::string_view text = afterTarget.substr(0, fitOnCharBoundary(afterTarget, kMessageText - 1));
    text = withoutColon(withoutTrailingSpace(text));
    const FieldText<kNickText> nick(line.Nick);
    if (isChannelName(target)) {
        const FieldText<kMessageText> message(text);
        show(target, "%s-%s-%s %s\r\n", kBold, nick.c_str(), kBold, message.c_str());
        return;
    }
    if (!text.empty() && text[0] == '\x01') {
        std::string_view reply = text.substr(1);
        reply = reply.substr(0, reply.find('\x01'));
        noteInStatus(joined({kEventColour, "*** ", nick.view(),
                             cp949::fromUtf8(" 님의 CTCP 응답: "), reply, "\r\n"}));
        return;
    }
    showPrivate(nick.view(), joined({kBold, "-", nick.view(), "-", kBold, " ", text, "\r\n"}));
}

void ServerHandlers::OnServerNotice(const ParsedLine& line) {
    const std::string_view server = withoutColon(line.Server);
    const std::string_view text = withoutColon(line.Params).substr(0, kRestText);
    noteInStatus(joined({"-", server, "- ", text, "\r\n"}));
}

void ServerHandlers::showPrivate(std::string_view nick, std::string_view displayLine) {
    if (!context_.privateWindows || nick.empty()) return;
    PrivateView& window = context_.privateWindows->open(std::string(nick));
    window.showWindow();
    window.appendLine(displayLine);
}

void ServerHandlers::noteInStatus(std::string_view displayLine) {
    if (context_.statusNote) context_.statusNote(displayLine);
}

// "401 me bob :No such nick/channel" becomes "*** bob: No such nick/channel" in the window
// the user typed in.
void ServerHandlers::showTypedError(const ParsedLine& line) {
    const std::optional<std::string> origin =
        context_.typedOrigin ? context_.typedOrigin() : std::nullopt;
    if (!origin) return;
    std::string_view params = line.Params.substr(0, kRestText);
    std::string readable;
    const size_t trailing = params.find(" :");
    if (params.substr(0, 1) == ":")
        readable = params.substr(1);
    else if (trailing == std::string_view::npos)
        readable = params;
    else
        readable = joined({params.substr(0, trailing), ": ", params.substr(trailing + 2)});
    const std::string shown = joined({kEventColour, "*** ", readable, "\r\n"});
    if (origin->empty()) {
        noteInStatus(shown);
    } else if (Channel* channel = context_.channels.findByName(*origin)) {
        appendLine(*channel, shown);
    } else if (PrivateView* window =
                   context_.privateWindows ? context_.privateWindows->find(*origin) : nullptr) {
        window->appendOwnLine(shown);
    } else {
        noteInStatus(shown);
    }
}

void ServerHandlers::OnJoin(const ParsedLine& line) {
    const FieldText<kRestText> channel(withoutColon(line.Rest));
    if (channel.empty()) return;  // a window without a name could never be found again
    const EventTexts& texts = EventTexts::get();
    Channel* window = context_.channels.findByName(channel.view());

    if (line.Nick == context_.server.OwnNick()) {
        // Only a channel gets a window: any other name would be a settings section of its
        // own, and "MyInfo" is the program's.
        if (!isChannelName(channel.view())) return;
        if (window == nullptr) {
            window = context_.channels.add(std::string(channel.view()));
            window->view->restoreSettings();
        }
        show(channel.view(), texts.ownJoin.c_str(), kEventColour, channel.c_str());
        window->state.setOffline(false);  // a window kept from a lost connection is live again
        window->state.clearModes();
        window->view->joined();
        context_.server.Send("MODE %s\r\n", channel.c_str());
        // A second JOIN for a channel we are in finds its row there already.
        if (context_.joinedChannels.findExact(channel.view()) < 0)
            context_.joinedChannels.append(std::string(channel.view()));
        return;
    }

    const FieldText<kNickText> nick(line.Nick);
    show(channel.view(), texts.otherJoin.c_str(), kEventColour, nick.c_str());
    if (window != nullptr) {
        window->state.members().add(std::string(nick.view()), Rank::Plain);
        window->view->membersChanged();
    }
}

void ServerHandlers::OnPart(const ParsedLine& line) {
    // "#chan", "#chan :reason", or ":#chan" from servers that mark the only parameter.
    std::string_view afterChannel;
    std::string_view channelToken = nextToken(line.Rest, afterChannel);
    const bool channelWasTrailing = !channelToken.empty() && channelToken[0] == ':';
    const FieldText<kRestText> channel(withoutColon(channelToken));
    if (channel.empty()) return;

    if (line.Nick == context_.server.OwnNick()) {
        // The channel is the first word, so that a part that the server echoes with a reason
        // (some send an empty one every time) still closes the window.
        JoinedChannelModel& joined = context_.joinedChannels;
        if (joined.findPrefix(channel.view()) < 0) return;
        const int row = joined.findExact(channel.view());
        if (row >= 0) joined.removeAt(row);
        context_.channels.remove(context_.channels.findByName(channel.view()));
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
        show(channel.view(), texts.partWithReason.c_str(), kEventColour, nick.c_str(),
             reason.c_str());
    } else {
        show(channel.view(), texts.part.c_str(), kEventColour, nick.c_str());
    }
    RemoveNickFromChannel(nick.view(), channel.view());
    if (Channel* window = context_.channels.findByName(channel.view()))
        window->view->membersChanged();
}

void ServerHandlers::OnQuit(const ParsedLine& line) {
    const EventTexts& texts = EventTexts::get();
    const FieldText<kNickText> nick(line.Nick);
    const FieldText<kRestText> message(withoutColon(line.Rest));
    if (!message.empty()) {
        applyToNick("DELNICK", {}, nick.view(), texts.quitWithMessage.c_str(), kQuitColour,
                    nick.c_str(), message.c_str());
    } else {
        applyToNick("DELNICK", {}, nick.view(), texts.quit.c_str(), kQuitColour, nick.c_str());
    }
}

void ServerHandlers::OnMode(const ParsedLine& line) {
    if (line.Rest.empty() || line.Rest[0] != '#') return;  // other channels and user modes
    std::string_view modeText;
    const FieldText<kRestText> channel(nextToken(line.Rest, modeText));
    modeText = withoutTrailingSpace(modeText);
    const FieldText<kNickText> nick(line.Nick);
    const FieldText<kRestText> shownModes(modeText);
    show(channel.view(), EventTexts::get().mode.c_str(), kEventColour, nick.c_str(),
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

    Channel* window = context_.channels.findByName(channel.view());
    if (window == nullptr) return;
    for (size_t j = 0; j < flagCount; ++j) {
        if (flagModes[j].letter == 'l')
            window->state.setLimit(false);
        else
            window->state.setFlag(flagModes[j].letter, flagModes[j].sign == '+');
    }
    window->view->modesChanged();
}

void ServerHandlers::OnTopic(const ParsedLine& line) {
    std::string_view afterChannel;
    const FieldText<kRestText> channel(nextToken(line.Rest, afterChannel));
    const FieldText<kNickText> nick(line.Nick);
    const FieldText<kRestText> topic(withoutColon(afterChannel));
    show(channel.view(), EventTexts::get().topic.c_str(), kEventColour, nick.c_str(),
         topic.c_str());
    if (Channel* window = context_.channels.findByName(channel.view())) {
        window->state.setTopic(topic.view());
        window->view->topicChanged();
    }
}

void ServerHandlers::OnKick(const ParsedLine& line) {
    std::string_view afterChannel;
    const FieldText<kRestText> channel(nextToken(line.Rest, afterChannel));
    std::string_view afterVictim;
    const FieldText<kNickText> victim(nextToken(afterChannel, afterVictim));
    if (channel.empty() || victim.empty()) return;
    const bool hasReason = line.Rest.find(':') != std::string_view::npos;
    const FieldText<kRestText> reason(hasReason ? withoutColon(afterVictim) : std::string_view());
    const FieldText<kNickText> kicker(line.Nick);
    const EventTexts& texts = EventTexts::get();
    Channel* window = context_.channels.findByName(channel.view());

    if (victim.view() == context_.server.OwnNick()) {
        JoinedChannelModel& joined = context_.joinedChannels;
        if (joined.findPrefix(channel.view()) < 0) return;
        if (window != nullptr) {
            window->state.members().clear();
            window->view->membersChanged();
        }
        const int row = joined.findExact(channel.view());
        if (row >= 0) joined.removeAt(row);
        // Straight back in; the window stays and the new JOIN takes it up again.
        context_.server.Send("JOIN %s\r\n", channel.c_str());
        context_.server.Send("MODE %s\r\n", channel.c_str());
        if (hasReason) {
            show(channel.view(), texts.ownKickWithReason.c_str(), kEventColour, kicker.c_str(),
                 reason.c_str());
        } else {
            show(channel.view(), texts.ownKick.c_str(), kEventColour, kicker.c_str());
        }
        return;
    }

    if (hasReason) {
        show(channel.view(), texts.otherKickWithReason.c_str(), kEventColour, kicker.c_str(),
             victim.c_str(), reason.c_str());
    } else {
        show(channel.view(), texts.otherKick.c_str(), kEventColour, kicker.c_str(), victim.c_str());
    }
    RemoveNickFromChannel(victim.view(), channel.view());
    if (window != nullptr) window->view->membersChanged();
}

// ---- numeric replies ----

void ServerHandlers::OnServerLine(const ParsedLine& line) {
    const std::string_view command = line.Command;
    // Only numeric replies carry our nick in their target field.  Other server lines carry a
    // channel, "AUTH" or the server's own name there (a PONG to a typed /PING, for one), and
    // taking that as our nick would stop every own JOIN, PART and KICK being recognised.
    const bool isNumeric =
        !command.empty() && command.size() <= 3 &&
        std::all_of(command.begin(), command.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!isNumeric) {
        if (command == "NOTICE")
            OnServerNotice(line);
        else if (command == "KILL")
            OnKill(line.Target, withoutColon(line.Server), line.Params);
        return;
    }
    const int64_t numeric = leadingNumber(command);
    if ((numeric == 433 || numeric == 432) && context_.nickRefused) {
        // Before the welcome the target is "*", no nick of ours; the registration tries
        // another nick.
        std::string_view reason;
        const std::string_view refused = nextToken(line.Params, reason);
        if (context_.nickRefused(refused, withoutColon(withoutLineEnd(reason)))) return;
    }
    context_.setOwnNick(line.Target);
    if (numeric == 1 && context_.welcomed) context_.welcomed();
    if (numeric >= 400 && numeric <= 599) {
        showTypedError(line);
        return;
    }
    if (numeric == 353) {
        OnNamesReply(line.Params);
        return;
    }
    if ((numeric >= 321 && numeric <= 323) || numeric == 263) {
        OnChannelListReply(numeric, line.Params);
        return;
    }
    std::string_view afterChannel;
    const std::string_view channel = nextToken(line.Params, afterChannel);
    if (numeric == 366) namesFresh_ = true;
    if (numeric != 324 && numeric != 332 && numeric != 333 && numeric != 366 && numeric != 367 &&
        numeric != 368)
        return;
    Channel* window = context_.channels.findByName(channel);
    if (window == nullptr) return;
    ChannelState& state = window->state;
    ChannelView& view = *window->view;

    switch (numeric) {
        case 324:
            applyChannelModes(state, withoutTrailingSpace(afterChannel));
            view.modesChanged();
            break;
        case 332:
            state.setTopic(withoutColon(afterChannel));
            view.topicChanged();
            break;
        case 333: {
            std::string_view timeText;
            const FieldText<kRestText> setter(nextToken(afterChannel, timeText));
            const int64_t time = leadingNumber(timeText);
            state.setTopicSetter(setter.view(), time);
            const std::string when = topicTimeText(time);
            const FieldText<kRestText> channelText(channel);
            show(channelText.view(), EventTexts::get().topicSetAt.c_str(), kEventColour,
                 when.c_str(), setter.c_str());
            break;
        }
        case 366:
            state.commitNames();
            std::erase(namesQueuedFor_, state.name());
            view.membersChanged();
            break;
        case 367: {
            // Only the listing this program asked for fills the list.
            if (!state.banListingOpen()) break;
            std::string_view afterMask;
            const std::string_view mask = nextToken(afterChannel, afterMask);
            std::string_view timeText;
            const std::string_view setter = nextToken(afterMask, timeText);
            state.addBan(
                {std::string(setter), std::string(mask), banTimeText(leadingNumber(timeText))});
            view.banListChanged();
            break;
        }
        case 368:
            if (!state.banListingOpen()) break;
            state.endBans();
            view.banListChanged();
            break;
        default:
            break;
    }
}

void ServerHandlers::OnKill(std::string_view victim, std::string_view killer,
                            std::string_view rest) {
    if (victim != context_.server.OwnNick() || !context_.endingReason) return;
    std::string reason(killer);
    const std::string_view words = withoutColon(withoutLineEnd(rest));
    if (!words.empty()) reason.append(": ").append(words);
    context_.endingReason(reason);
}

// 321 starts a listing, 322 "#chan 5 :topic" is one channel of it, 323 ends it; 263 "LIST
// :try again later" is the server refusing it.
void ServerHandlers::OnChannelListReply(int64_t numeric, std::string_view params) {
    ChannelListing* list = context_.channelList;
    if (!list) return;
    switch (numeric) {
        case 321:
            list->listStart();
            break;
        case 322:
            list->addReply(params);
            break;
        case 323:
            list->listEnd();
            break;
        case 263: {
            std::string_view unused;
            if (nextToken(params, unused) == "LIST") list->abandon();
            break;
        }
        default:
            break;
    }
}

// "= #chan :@alice +bob carol": kind, channel, names.
void ServerHandlers::OnNamesReply(std::string_view params) {
    const size_t spaces = countSpaces(params);
    if (spaces < 2) return;
    std::string_view afterKind;
    nextToken(params, afterKind);
    std::string_view afterChannel;
    const std::string_view channel = nextToken(afterKind, afterChannel);
    Channel* window = context_.channels.findByName(channel);
    if (window == nullptr) return;

    std::string_view firstName;
    std::string_view furtherNames;
    if (spaces >= 3)
        firstName = nextToken(afterChannel, furtherNames);
    else
        firstName = afterChannel.substr(0, afterChannel.find(' '));

    std::vector<NickListModel::Entry> entries;
    auto addName = [&entries](std::string_view name) {
        if (!name.empty()) entries.push_back({std::string(name), rankOfCaption(name)});
    };
    forEachWord(furtherNames, addName);
    addName(withoutColon(firstName));
    // The first reply of a listing replaces what the window had.
    ChannelState& state = window->state;
    if (!state.namesQueued()) namesQueuedFor_.push_back(state.name());
    state.queueNames(std::move(entries), namesFresh_);
    namesFresh_ = false;
}

void ServerHandlers::commitQueuedNames() {
    for (const std::string& name : namesQueuedFor_)
        if (Channel* channel = context_.channels.findByName(name);
            channel != nullptr && channel->state.commitNames())
            channel->view->membersChanged();
    namesQueuedFor_.clear();
}

// ---- display lines and nick-list operations ----

void ServerHandlers::appendLine(Channel& channel, std::string_view displayLine) {
    // Someone else's message that names us is marked; the window asks for attention.
    const bool namesUs = Mention::inDisplayLine(displayLine, context_.server.OwnNick());
    channel.state.lines().appendDisplayLine(displayLine, namesUs);
    channel.view->lineShown(displayLine);
}

void ServerHandlers::ShowLine(std::string_view channel, const char* format, va_list args) {
    if (format == nullptr) return;
    Channel* window = context_.channels.findByName(channel);
    if (window == nullptr) return;
    LineBuffer buffer;
    const size_t length = formatDisplayLine(buffer, format, args);
    appendLine(*window, {buffer.data(), length});
}

void ServerHandlers::show(std::string_view channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ShowLine(channel, format, args);
    va_end(args);
}

void ServerHandlers::ApplyToNick(std::string_view action, std::string_view newNick,
                                 std::string_view oldNick, const char* format, va_list args) {
    const bool deleting = action == "DELNICK";
    if (!deleting && action != "CHANGENICK") return;
    LineBuffer buffer;
    size_t length = 0;
    bool formatted = false;
    context_.channels.forEach([&](Channel& channel) {
        NickListModel& nicks = channel.state.members();
        const bool listed = deleting ? nicks.remove(oldNick) : nicks.rename(oldNick, newNick);
        if (!listed || format == nullptr) return;
        if (!formatted) {
            va_list copy;
            va_copy(copy, args);
            length = formatDisplayLine(buffer, format, copy);
            va_end(copy);
            formatted = true;
        }
        appendLine(channel, {buffer.data(), length});
    });
    context_.channels.forEach([](Channel& channel) { channel.view->membersChanged(); });
}

void ServerHandlers::applyToNick(std::string_view action, std::string_view newNick,
                                 std::string_view oldNick, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ApplyToNick(action, newNick, oldNick, format, args);
    va_end(args);
}

void ServerHandlers::RemoveNickFromChannel(std::string_view nick, std::string_view channel) {
    if (Channel* window = context_.channels.findByName(channel))
        window->state.members().remove(nick);
}

void ServerHandlers::ApplyNickMode(std::string_view argument, std::string_view channel,
                                   std::string_view mode) {
    Channel* window = context_.channels.findByName(channel);
    if (window == nullptr) return;
    ChannelState& state = window->state;
    if (mode == "+o" || mode == "-o" || mode == "+v" || mode == "-v") {
        state.members().applyMode(argument, mode);
        return;
    }
    if (mode == "+k") {
        state.setKeySet(true);
        if (argument != "*") state.setKey(argument);
    } else if (mode == "-k") {
        state.setKeySet(false);
        state.setKey({});
    } else if (mode == "+l")
        state.setLimit(true, argument);
    else
        return;
    window->view->modesChanged();
}

}  // namespace quib
