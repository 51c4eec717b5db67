// Who is where: NICK, JOIN, PART, QUIT, KICK and KILL.
#include "core/channel/ChannelWindowList.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/PrivateWindowList.h"
#include "core/irc/DccOfferHandler.h"
#include "core/irc/FieldText.h"
#include "core/irc/IrcServer.h"
#include "core/session/HandlerText.h"
#include "core/session/ServerHandlers.h"

namespace quib {

using namespace handlerText;

void ServerHandlers::OnNick(const ParsedLine& line) {
    const FieldText<kNickText> oldNick(line.Nick);
    const FieldText<kNickText> newNick(line.param(0));
    if (newNick.empty()) return;
    ChatMessage message = messageOf(line, MessageKind::Nick, oldNick.view());
    message.subject = newNick.view();
    message.own = isOwnNick(oldNick.view());
    const auto rename = [&](ChannelState& state) {
        return state.renameMember(oldNick.view(), newNick.view());
    };
    if (message.own) {
        context_.events.setOwnNick(newNick.view());
        showWhereListed(message, rename);
        context_.events.saveOwnNick();
        return;
    }
    showWhereListed(message, rename);
    if (context_.privateWindows)
        context_.privateWindows->rename(oldNick.view(), std::string(newNick.view()));
    context_.dcc->OnPeerNickChange(std::string(oldNick.view()), std::string(newNick.view()));
}

void ServerHandlers::OnJoin(const ParsedLine& line) {
    const FieldText<kRestText> channel(line.param(0));
    if (channel.empty()) return;  // a window without a name could never be found again
    Channel* window = context_.channels.findByName(channel.view());

    if (isOwnNick(line.Nick)) {
        // Only a channel gets a window: any other name would be a settings section of its
        // own, and "MyInfo" is the program's.
        if (!isChannelName(channel.view())) return;
        if (window == nullptr && !mayOpenWindow(channel.view())) {
            // The channel is joined all the same and listed; only its window stays unmade.
            if (!windowsBoundNoted_)
                noteInStatus(texts().windowsBounded(context_.channels.size(), channel.view()));
            windowsBoundNoted_ = true;
            if (context_.joinedChannels.findExact(channel.view()) < 0)
                context_.joinedChannels.append(std::string(channel.view()));
            return;
        }
        if (window == nullptr) {
            // Past the windows a desktop can take at once, new ones wait hidden in the
            // joined-channel list (a double click shows them) instead of each taking a
            // backing store and the time to lay out and paint.
            const bool show = context_.channels.size() < kMaxShownChannelWindows;
            if (!show && !hiddenWindowsNoted_)
                noteInStatus(texts().windowsHidden(context_.channels.size(), channel.view()));
            hiddenWindowsNoted_ = hiddenWindowsNoted_ || !show;
            window = context_.channels.add(std::string(channel.view()));
            window->view->restoreSettings(show);
        }
        ChatMessage message = messageOf(line, MessageKind::Join, line.Nick);
        message.target = channel.view();
        message.own = true;
        show(*window, message);
        window->state.setOffline(false);  // a window kept from a lost connection is live again
        window->state.clearModes();
        window->view->joined();
        context_.server.Send("MODE %s\r\n", channel.c_str());
        // A second JOIN for a channel we are in finds its row there already.
        if (context_.joinedChannels.findExact(channel.view()) < 0)
            context_.joinedChannels.append(std::string(channel.view()));
        return;
    }

    if (window == nullptr) return;
    const FieldText<kNickText> nick(line.Nick);
    ChatMessage message = messageOf(line, MessageKind::Join, nick.view());
    message.target = channel.view();
    show(*window, message);
    window->state.addMember(std::string(nick.view()), Rank::Plain);
    noteJoined(*window, line);
}

bool ServerHandlers::mayOpenWindow(std::string_view channel) const {
    const ChannelWindowList& windows = context_.channels;
    if (windows.size() >= kMaxChannelWindows) return false;
    const std::optional<int> limit = features_.channelLimit(channel);
    // No limit, or one that cannot be meant (none at all): the ceiling alone.
    if (!limit || *limit <= 0 || windows.size() < size_t(*limit)) return true;
    std::vector<std::string> names;
    names.reserve(windows.size());
    windows.forEach([&names](const Channel& c) { names.push_back(c.state.name()); });
    return features_.channelsCounted(channel, names) < *limit;
}

void ServerHandlers::OnPart(const ParsedLine& line) {
    // "#chan", "#chan :reason", or ":#chan" from servers that mark the only parameter.
    const bool channelWasTrailing = line.isTrailing(0);
    std::string_view channelWord = line.param(0);
    channelWord = channelWord.substr(0, channelWord.find(' '));
    const FieldText<kRestText> channel(channelWord);
    if (channel.empty()) return;

    if (isOwnNick(line.Nick)) {
        // The channel is the first word, so that a part that the server echoes with a reason
        // (some send an empty one every time) still closes the window.
        JoinedChannelModel& joined = context_.joinedChannels;
        if (joined.findPrefix(channel.view()) < 0) return;
        const int row = joined.findExact(channel.view());
        if (row >= 0) joined.removeAt(row);
        context_.channels.remove(context_.channels.findByName(channel.view()));
        return;
    }

    const FieldText<kNickText> nick(line.Nick);
    // The reason is shown without the colon that marks it.  Some servers add an empty reason
    // to every part; that is no reason to show.
    const std::string_view reasonText = line.restFrom(1);
    const bool hasReason =
        !channelWasTrailing && reasonText.find_first_not_of(' ') != std::string_view::npos;
    const FieldText<kRestText> reason(hasReason ? reasonText : std::string_view());
    Channel* window = context_.channels.findByName(channel.view());
    if (window == nullptr) return;
    ChatMessage message = messageOf(line, MessageKind::Part, nick.view());
    message.target = channel.view();
    message.text = reason.view();
    message.hasReason = hasReason;
    show(*window, message);
    window->state.removeMember(nick.view());
}

void ServerHandlers::OnQuit(const ParsedLine& line) {
    const FieldText<kNickText> nick(line.Nick);
    const FieldText<kRestText> words(line.restFrom(0));
    ChatMessage message = messageOf(line, MessageKind::Quit, nick.view());
    message.text = words.view();
    showWhereListed(message,
                    [&](ChannelState& state) { return state.removeMember(nick.view()); });
    if (!isOwnNick(nick.view())) context_.dcc->OnPeerQuit(std::string(nick.view()));
}

void ServerHandlers::OnKick(const ParsedLine& line) {
    const FieldText<kRestText> channel(line.param(0));
    const FieldText<kNickText> victim(line.param(1));
    if (channel.empty() || victim.empty()) return;
    const bool hasReason = line.arguments.find(':') != std::string_view::npos;
    const FieldText<kRestText> reasonText(hasReason ? line.restFrom(2) : std::string_view());
    const FieldText<kNickText> kicker(line.Nick);
    Channel* window = context_.channels.findByName(channel.view());
    ChatMessage message = messageOf(line, MessageKind::Kick, kicker.view());
    message.target = channel.view();
    message.subject = victim.view();
    message.text = reasonText.view();
    message.hasReason = hasReason;

    if (isOwnNick(victim.view())) {
        JoinedChannelModel& joined = context_.joinedChannels;
        if (joined.findPrefix(channel.view()) < 0) return;
        if (window != nullptr) window->state.clearMembers();
        const int row = joined.findExact(channel.view());
        if (row >= 0) joined.removeAt(row);
        // Straight back in; the window stays and the new JOIN takes it up again.
        context_.server.Send("JOIN %s\r\n", channel.c_str());
        context_.server.Send("MODE %s\r\n", channel.c_str());
        message.own = true;
        if (window != nullptr) show(*window, message);
        return;
    }

    if (window == nullptr) return;
    show(*window, message);
    window->state.removeMember(victim.view());
}

void ServerHandlers::OnKill(const ParsedLine& line) {
    killed(line.param(0), line.Nick, line.restFrom(1));
}

void ServerHandlers::OnServerKill(const ParsedLine& line) {
    killed(line.param(0), withoutColon(line.Server), line.restFrom(1));
}

void ServerHandlers::killed(std::string_view victim, std::string_view killer,
                            std::string_view words) {
    if (!isOwnNick(victim)) return;
    std::string reason(killer);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r')) words.remove_suffix(1);
    if (!words.empty()) reason.append(": ").append(words);
    context_.events.endingReason(reason);
}

}  // namespace quib
