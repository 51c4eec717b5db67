// What capabilities tell of the members of our channels: away-notify (AWAY), account-notify
// (ACCOUNT), chghost (CHGHOST) and the account of an extended JOIN.  Each is kept on the member
// in every channel that lists it; a private window hears when its partner goes away or comes
// back.
#include "core/channel/ChannelWindowList.h"
#include "core/channel/PrivateView.h"
#include "core/channel/PrivateWindowList.h"
#include "core/irc/FieldText.h"
#include "core/session/EventTexts.h"
#include "core/session/HandlerText.h"
#include "core/session/ServerHandlers.h"

namespace quib {

using namespace handlerText;

namespace {

void changeNoteEverywhere(ChannelWindowList& channels, std::string_view nick,
                          const std::function<void(NickListModel::MemberNote&)>& change) {
    channels.forEach([&](Channel& channel) { channel.state.members().updateNote(nick, change); });
}

}  // namespace

void ServerHandlers::OnAway(const ParsedLine& line) {
    const FieldText<kNickText> nick(line.Nick);
    if (nick.empty()) return;
    // "AWAY :words" goes away; a bare "AWAY" comes back.
    const std::string words(line.param(0).substr(0, kMessageText - 1));
    const bool away = !words.empty();
    if (!away) forgetAwayShown(nick.view());
    changeNoteEverywhere(context_.channels, nick.view(), [&](NickListModel::MemberNote& note) {
        note.away = away;
        note.awayMessage = words;
    });
    if (!context_.privateWindows) return;
    if (PrivateView* window = context_.privateWindows->find(nick.view())) {
        ChatMessage message = messageOf(line, away ? MessageKind::Away : MessageKind::Back,
                                        nick.view());
        message.text = words;
        eventText::LineBuffer buffer;
        window->showMessage(message, texts().display(message, buffer));
    }
}

void ServerHandlers::OnAccount(const ParsedLine& line) {
    const FieldText<kNickText> nick(line.Nick);
    std::string account(line.param(0).substr(0, kNickText - 1));
    if (nick.empty()) return;
    if (account == "*") account.clear();  // logged out
    changeNoteEverywhere(context_.channels, nick.view(),
                         [&](NickListModel::MemberNote& note) { note.account = account; });
}

void ServerHandlers::OnChgHost(const ParsedLine& line) {
    const FieldText<kNickText> nick(line.Nick);
    if (nick.empty() || line.paramCount < 2) return;
    const std::string userHost = std::string(line.param(0).substr(0, kNickText - 1)) + "@" +
                                 std::string(line.param(1).substr(0, kRestText - 1));
    changeNoteEverywhere(context_.channels, nick.view(),
                         [&](NickListModel::MemberNote& note) { note.userHost = userHost; });
}

void ServerHandlers::noteJoined(Channel& channel, const ParsedLine& line) {
    // extended-join: "JOIN #chan account :real name" ("*": not logged in).
    std::string account;
    if (line.paramCount >= 3 && line.param(1) != "*")
        account.assign(line.param(1).substr(0, kNickText - 1));
    std::string userHost;
    if (!line.User.empty() || !line.Host.empty())
        userHost = std::string(line.User) + "@" + std::string(line.Host);
    if (account.empty() && userHost.empty()) return;
    channel.state.members().updateNote(line.Nick, [&](NickListModel::MemberNote& note) {
        note.account = account;
        note.userHost = userHost;
    });
}

}  // namespace quib
