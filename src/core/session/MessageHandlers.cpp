// Talk: PING, channel and private messages, notices, CTCP requests and replies, DCC offers, and
// error replies to what the user typed.
#include <algorithm>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/PrivateWindowList.h"
#include "core/irc/DccOfferHandler.h"
#include "core/irc/ChatMessage.h"
#include "core/irc/FieldText.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/Number.h"
#include "core/platform/Prompter.h"
#include "core/session/EventTexts.h"
#include "core/session/HandlerText.h"
#include "core/session/ServerHandlers.h"

namespace quib {

using namespace handlerText;

namespace {

// The text of a PRIVMSG or NOTICE: at most a message's bytes, without one trailing space and
// without the colon that marks the trailing parameter.
std::string_view messageText(const ParsedLine& line) {
    std::string_view text = line.rawFrom(1);
    text = text.substr(0, fitOnCharBoundary(text, kMessageText - 1));
    return withoutColon(withoutTrailingSpace(text));
}

}  // namespace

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
    context_.prompter.notify(nullptr, "Critical Error! (Ping Pong area)", cp949::fromUtf8("오류"),
                             [open = std::weak_ptr<bool>(pingPongBoxOpen_)] {
                                 if (auto flag = open.lock()) *flag = false;
                             });
}

void ServerHandlers::OnPrivmsg(const ParsedLine& line) {
    if (ignoredSender(line)) return;
    const std::string_view target = line.param(0);
    std::string_view text = messageText(line);
    const bool ctcp = !text.empty() && text[0] == '\x01';
    const FieldText<kNickText> nick(line.Nick);
    ChatMessage message = messageOf(line, MessageKind::Message, nick.view());
    message.target = target;
    message.text = text;

    if (!isChannelName(target)) {
        // To us: talk and actions go to the nick's private window; CTCP requests are taken
        // (DCC) or noted, never answered.
        if (ctcp)
            onPrivateCtcp(message);
        else
            showPrivate(message);
        return;
    }
    // The whole name finds the window, however long the server let it be.
    Channel* window = context_.channels.findByName(target);
    if (window == nullptr) return;
    if (ctcp) {
        // "\x01ACTION text\x01": the action is shown only when the closing byte is there.
        if (text.substr(1, 6) != "ACTION" || text.size() < 8 || text.back() != '\x01') return;
        message.kind = MessageKind::Action;
        message.text = text.substr(8, text.size() - 9);
    }
    show(*window, message);
}

void ServerHandlers::onPrivateCtcp(ChatMessage& message) {
    const std::string_view nick = message.nick;
    std::string_view body = message.text.substr(1);
    body = body.substr(0, body.find('\x01'));
    std::string_view afterWord;
    const std::string_view word = nextToken(body, afterWord);
    if (word == "ACTION") {
        message.kind = MessageKind::Action;
        message.text = afterWord;
        showPrivate(message);
        return;
    }
    if (word != "DCC") {
        noteInStatus(texts().ctcpRequest(nick, body.substr(0, kRestText)));
        return;
    }
    std::string_view unused;
    const std::string_view request = nextToken(afterWord, unused);
    const std::string peer(nick);
    const std::string wholeBody(body);
    DccOfferHandler& dcc = *context_.dcc;
    if (request == "CHAT")
        dcc.OnDccChatOffer(peer, wholeBody);
    else if (request == "SEND")
        dcc.OnDccSendOffer(peer, wholeBody);
    else if (request == "RESUME")
        dcc.OnDccResume(peer, wholeBody);
    else if (request == "ACCEPT")
        dcc.OnDccAccept(peer, wholeBody);
}

// "NOTICE target :text" from a user: to a channel it is shown there, to us in the nick's
// private window; a CTCP reply is shown in the status window.
void ServerHandlers::OnNotice(const ParsedLine& line) {
    if (ignoredSender(line)) return;
    const std::string_view target = line.param(0);
    const std::string_view text = messageText(line);
    const FieldText<kNickText> nick(line.Nick);
    ChatMessage message = messageOf(line, MessageKind::Notice, nick.view());
    message.target = target;
    message.text = text;
    if (isChannelName(target)) {
        if (Channel* window = context_.channels.findByName(target)) show(*window, message);
        return;
    }
    if (!text.empty() && text[0] == '\x01') {
        std::string_view reply = text.substr(1);
        reply = reply.substr(0, reply.find('\x01'));
        noteInStatus(texts().ctcpReply(nick.view(), reply));
        // A peer's no to an offer of ours comes as a CTCP reply.
        std::string_view afterWord;
        if (nextToken(reply, afterWord) == "DCC") {
            std::string_view unused;
            if (nextToken(afterWord, unused) == "REJECT")
                context_.dcc->OnDccReject(std::string(nick.view()), std::string(reply));
        }
        return;
    }
    showPrivate(message);
}

// "INVITE ournick :#channel": told in the window in front, with a way to join.  Only what
// names us counts (a server may relay invites to others with invite-notify).
void ServerHandlers::OnInvite(const ParsedLine& line) {
    if (ignoredSender(line) || !isOwnNick(line.param(0))) return;
    std::string_view channelWord = line.param(1);
    channelWord = channelWord.substr(0, channelWord.find(' '));
    if (!isChannelName(channelWord)) return;
    const FieldText<kNickText> nick(line.Nick);
    const FieldText<kRestText> channel(channelWord);
    context_.events.invited(nick.view(), channel.view(),
                            texts().invited(nick.view(), channel.view()));
}

void ServerHandlers::OnServerNotice(const ParsedLine& line) {
    noteInStatus(texts().serverNotice(withoutColon(line.Server),
                                      line.restFrom(1).substr(0, kRestText)));
}

void ServerHandlers::showPrivate(const ChatMessage& message) {
    const std::string_view nick = message.nick;
    if (!context_.privateWindows || nick.empty()) return;
    eventText::LineBuffer buffer;
    const std::string_view displayLine = texts().display(message, buffer);
    PrivateWindowList& windows = *context_.privateWindows;
    if (windows.size() >= kMaxPrivateWindows && windows.find(nick) == nullptr) {
        if (!privateBoundNoted_) noteInStatus(texts().privateWindowsBounded(windows.size(), nick));
        privateBoundNoted_ = true;
        noteInStatus(displayLine);
        return;
    }
    PrivateView& window = windows.open(std::string(nick));
    window.showWindow();
    window.showMessage(message, displayLine);
}

void ServerHandlers::noteInStatus(std::string_view displayLine) {
    context_.events.statusNote(displayLine);
}

// "401 me bob :No such nick/channel" becomes "*** bob: No such nick/channel" in the window
// the user typed in.
// The refusals of a join, a nick change and the like, which may come from a dialog as well,
// are told in Korean, in the status window when nothing was typed.
void ServerHandlers::showTypedError(const ParsedLine& line) {
    const int number = int(leadingNumber(line.Command));
    const FieldText<kRestText> subject(line.param(1));
    std::string shown = texts().refusal(number, subject.view());
    if (number == 475 && line.paramCount > 1) context_.events.channelKeyRefused(subject.view());
    std::optional<std::string> origin = context_.events.typedOrigin();
    if (!origin && !shown.empty()) origin = std::string();
    if (!origin) return;
    if (shown.empty()) {
        std::string readable;
        for (size_t i = 1; i < line.paramCount; ++i) {
            if (line.isTrailing(i) && i > 1) readable += ":";
            if (i > 1) readable += " ";
            readable += line.param(i);
        }
        readable.resize(fitOnCharBoundary(readable, kRestText));
        shown = texts().typedError(readable);
    }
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

}  // namespace quib
