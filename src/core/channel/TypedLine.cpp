/*
 * Turns a line typed in a window into what is sent to the server and what the window shows.
 * sendMessage sends plain talk to the window's target and echoes each piece sent. runCommand
 * parses the text after a slash with ClientCommand, using the window's channel as the default, and
 * dispatches on its kind. Some kinds send raw lines, some send messages or actions, and others
 * open windows, start DCC offers, change the ignore list or show notes. The helper functions build
 * the echo and note lines: IRC formatting codes, the "*** " prefix for notes, Korean text
 * converted from UTF-8 to CP949, and CR LF at the end.
 */
#include "core/channel/TypedLine.h"

#include "core/channel/ClientCommand.h"
#include "core/channel/CommandLineWindow.h"
#include "core/channel/OutgoingMessage.h"
#include "core/irc/IgnoreList.h"
#include "core/irc/IrcServer.h"
#include "core/irc/TextAttributes.h"
#include "core/platform/Cp949.h"

namespace quib {

namespace {

// The IRC reset-formatting code; in ownMessageLine it ends the bold of the nick.
constexpr const char* kPlain = "\x0F";

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string line;
    for (std::string_view part : parts) line += part;
    return line;
}

// "사용법: /msg 닉네임 할말" and the like, for a command typed without what it needs.
std::string usageLine(std::string_view command) {
    // A command not listed here gets only its own name after "사용법: ".
    std::string_view arguments = "";
    if (command == "/me") arguments = " 할말";
    if (command == "/msg") arguments = " 닉네임 할말";
    if (command == "/query") arguments = " 닉네임";
    if (command == "/dcc") arguments = " chat 닉네임 | /dcc send 닉네임 [파일]";
    if (command == "/whois") arguments = " 닉네임";
    if (command == "/unignore") arguments = " 닉네임 또는 nick!user@host";
    if (command == "/join") arguments = " #채널 [암호]";
    if (command == "/op") arguments = " 닉네임…";
    if (command == "/kick") arguments = " 닉네임 [이유]";
    if (command == "/ban") arguments = " 닉네임 또는 nick!user@host";
    if (command == "/invite") arguments = " 닉네임 [#채널]";
    if (command == "/mode") arguments = " 대상 모드";
    if (command == "/nick") arguments = " 새닉네임";
    if (command == "/notice") arguments = " 대상 할말";
    if (command == "/ctcp") arguments = " 닉네임 요청 [내용]";
    if (command == "/quote") arguments = " 서버에 보낼 줄";
    // Only the Korean argument text is converted; the command is put in as typed.
    return joined({kEventColour, "*** ", cp949::fromUtf8("사용법: "), command,
                   cp949::fromUtf8(arguments), "\r\n"});
}

std::string noteLine(std::string_view before, std::string_view subject, std::string_view after) {
    // `before` and `after` are UTF-8 literals and are converted; `subject` (a nick, mask or
    // command) is put in unconverted.
    return joined(
        {kEventColour, "*** ", cp949::fromUtf8(before), subject, cp949::fromUtf8(after), "\r\n"});
}

// "/ignore" and "/unignore": the list changes and the window says how it stands.
void changeIgnoreList(IrcServer& server, CommandLineWindow& window, const ClientCommand& command) {
    IgnoreList* list = server.ignoreList();
    // Without an ignore list, neither command shows anything.
    if (list == nullptr) return;
    const std::string& mask = command.target;
    if (command.kind == ClientCommand::Kind::Unignore) {
        // remove's result chooses between the confirmation and the "not on the list" note.
        window.showLine(list->remove(mask) ? noteLine("", mask, " 님을 더 이상 무시하지 않습니다.")
                                           : noteLine("무시 목록에 ", mask, " 이(가) 없습니다."));
        return;
    }
    if (mask.empty()) {
        std::string all;
        // With no mask the command only reports the list, with masks joined by single spaces.
        for (const std::string& m : list->masks()) all += (all.empty() ? "" : " ") + m;
        window.showLine(all.empty() ? noteLine("무시 목록이 비어 있습니다.", "", "")
                                    : noteLine("무시 목록: ", all, ""));
        return;
    }
    // An empty normalized form means the mask is neither a nick nor nick!user@host. add returning
    // false means it was already listed. On success the normalized form is shown.
    if (IgnoreList::normalized(mask).empty())
        window.showLine(noteLine("", mask, " (은)는 닉네임이나 nick!user@host 형식이 아닙니다."));
    else if (list->add(mask))
        window.showLine(noteLine("", IgnoreList::normalized(mask),
                                 " 님을 무시합니다. 메시지, CTCP, DCC 요청을 받지 않습니다."));
    else
        window.showLine(noteLine("", mask, " 님은 이미 무시 목록에 있습니다."));
}

std::string noTargetLine() {
    return joined(
        {kEventColour, "*** ", cp949::fromUtf8("이 창에서는 말할 상대가 없습니다."), "\r\n"});
}

}  // namespace

std::string TypedLine::ownMessageLine(std::string_view ownNick, std::string_view lead,
                                      std::string_view piece) {
    // `lead` is put before every piece, so formatting it carries applies to each one.
    return joined({kBold, "<", ownNick, ">", kPlain, " ", lead, piece, "\r\n"});
}

std::string TypedLine::ownActionLine(std::string_view ownNick, std::string_view lead,
                                     std::string_view piece) {
    return joined({kActionColour, "* ", ownNick, " ", lead, piece, "\r\n"});
}

std::string TypedLine::droppedLinesNote(size_t count) {
    return noteLine("아직 서버에 보내지 않은 " + std::to_string(count) +
                        "줄을 버렸습니다 (위에 보이는 마지막 줄들 가운데 그만큼은 나가지 않았습니다).",
                    "", "");
}

std::string TypedLine::sentPrivateLine(std::string_view nick, std::string_view piece) {
    // kBold appears twice, so only "-> *nick*" is bold.
    return joined({kBold, "-> *", nick, "*", kBold, " ", piece, "\r\n"});
}

void TypedLine::sendMessage(IrcServer& server, CommandLineWindow& window, std::string_view lead,
                            std::string_view text) {
    const std::string target = window.messageTarget();
    // With no target nothing is sent, and the window shows a note instead.
    if (target.empty()) {
        window.showLine(noTargetLine());
        return;
    }
    // The server is told before any piece goes out.
    server.typedLineSent(target);
    // The window echoes each piece sendPrivmsg returns, one line per piece.
    for (const std::string& piece : OutgoingMessage::sendPrivmsg(server, target, lead, text))
        window.showLine(ownMessageLine(server.OwnNick(), lead, piece));
}

void TypedLine::runCommand(IrcServer& server, CommandLineWindow& window, std::string_view lead,
                           std::string_view afterSlash) {
    const std::string target = window.messageTarget();
    // The target is a channel when its first character is one of #, &, + or !; only then is it
    // passed as the default channel for the parse.
    const bool inChannel = !target.empty() && std::string_view("#&+!").find(target[0]) !=
                                                  std::string_view::npos;
    const ClientCommand command =
        ClientCommand::parse(afterSlash, inChannel ? std::string_view(target) : std::string_view());
    // Only these kinds count as a typed line to the target here; Away reports it at its own case.
    if (command.kind == ClientCommand::Kind::Raw || command.kind == ClientCommand::Kind::Me ||
        command.kind == ClientCommand::Kind::Msg || command.kind == ClientCommand::Kind::Lines)
        server.typedLineSent(target);
    switch (command.kind) {
        case ClientCommand::Kind::Lines:
            // Each line goes to the server as is, with nothing echoed.
            for (const std::string& line : command.lines) server.Send("%s\r\n", line.c_str());
            return;
        case ClientCommand::Kind::NoChannel:
            window.showLine(
                noteLine("", command.text, " 명령은 채널 창에서 쓰거나 채널 이름을 적어 주세요."));
            return;
        case ClientCommand::Kind::Help: {
            const std::vector<std::string> entries = ClientCommand::help(command.text);
            if (entries.empty()) {
                window.showLine(noteLine("", command.text,
                                         ": Quib이 아는 명령이 아닙니다 (서버의 도움말: /quote HELP)"));
                return;
            }
            // Each help entry goes in as `before`, so noteLine converts it from UTF-8.
            for (const std::string& entry : entries) window.showLine(noteLine(entry.c_str(), "", ""));
            return;
        }
        case ClientCommand::Kind::Raw:
            // Sent verbatim with CR LF; the window shows no echo.
            server.Send("%s\r\n", command.text.c_str());
            return;
        case ClientCommand::Kind::Me: {
            const std::string target = window.messageTarget();
            if (target.empty()) {
                window.showLine(noTargetLine());
                return;
            }
            for (const std::string& piece :
                 OutgoingMessage::sendAction(server, target, lead, command.text))
                window.showLine(ownActionLine(server.OwnNick(), lead, piece));
            return;
        }
        case ClientCommand::Kind::Msg:
            // No attributes: the prefix belongs to the window's own talk.
            for (const std::string& piece :
                 OutgoingMessage::sendPrivmsg(server, command.target, {}, command.text)) {
                // When showInQuery returns false, the echo goes in this window as "-> *nick*
                // text".
                if (!window.showInQuery(command.target,
                                        ownMessageLine(server.OwnNick(), {}, piece)))
                    window.showLine(sentPrivateLine(command.target, piece));
            }
            return;
        case ClientCommand::Kind::Query:
            window.openQuery(command.target);
            return;
        case ClientCommand::Kind::DccChat:
            server.StartDccOffer("SCHT", command.target);
            return;
        case ClientCommand::Kind::DccSend:
            // Without a file name the plain offer is started; with one, the file offer.
            if (command.text.empty())
                server.StartDccOffer("SSND", command.target);
            else
                server.StartDccFileOffer(command.target, command.text);
            return;
        case ClientCommand::Kind::Whois:
            // The window's current target goes along with the nick.
            server.askWhois(command.target, window.messageTarget());
            return;
        case ClientCommand::Kind::Away:
            server.typedLineSent(window.messageTarget());
            server.setAway(command.text);
            return;
        case ClientCommand::Kind::Ignore:
        case ClientCommand::Kind::Unignore:
            changeIgnoreList(server, window, command);
            return;
        case ClientCommand::Kind::Clear:
            window.clearOutput();
            return;
        case ClientCommand::Kind::Usage:
            // command.text holds the command name that usageLine looks up.
            window.showLine(usageLine(command.text));
            return;
    }
}

}  // namespace quib
