/*
 * Turns a typed command line, starting with its command word, into a ClientCommand: a kind plus a
 * target, text or ready protocol lines. parse handles the commands the client acts on itself and
 * hands every other word to aliasLines, which builds server lines for channel and user commands,
 * using the window's channel when none is named. A missing argument becomes Usage and a command
 * needing a channel in a window without one becomes NoChannel, each carrying the command's name. A
 * word neither knows leaves the whole line in text. help picks entries from one table, with
 * aliases mapped to their entry.
 */
#include "core/channel/ClientCommand.h"

#include <algorithm>
#include <utility>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

// The word at the start and what follows the one space after it.
std::string_view firstWord(std::string_view text, std::string_view& rest) {
    // Splits at the first space only, so "a  b" gives "a" with a rest of " b"; repeated spaces
    // therefore yield empty words, which callers check for.
    const size_t space = text.find(' ');
    if (space == std::string_view::npos) {
        rest = {};
        return text;
    }
    rest = text.substr(space + 1);
    return text.substr(0, space);
}

bool isChannelName(std::string_view word) {
    return !word.empty() && (word[0] == '#' || word[0] == '&' || word[0] == '+' || word[0] == '!');
}

// Empty words from repeated spaces are skipped, so "a  b" gives two words.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> all;
    while (!text.empty()) {
        std::string_view rest;
        const std::string_view word = firstWord(text, rest);
        if (!word.empty()) all.push_back(word);
        text = rest;
    }
    return all;
}

struct HelpEntry {
    const char* command;
    const char* text;  // UTF-8
};

constexpr HelpEntry kHelp[] = {
    {"join", "/join #채널 [암호] (/j): 채널에 들어갑니다"},
    {"part", "/part [#채널] [이유] (/leave): 채널에서 나갑니다"},
    {"hop", "/hop [#채널] (/cycle): 채널에서 나갔다가 다시 들어갑니다"},
    {"topic", "/topic [내용]: 토픽을 보거나 바꿉니다"},
    {"op", "/op 닉네임…, /deop, /voice, /devoice: 채널 권한을 주거나 뺏습니다"},
    {"kick", "/kick 닉네임 [이유]: 채널에서 내보냅니다"},
    {"ban", "/ban 닉네임 또는 마스크: 채널에서 막습니다 (/kb: 막고 내보냅니다)"},
    {"invite", "/invite 닉네임 [#채널]: 채널에 초대합니다"},
    {"mode", "/mode [대상] 모드: 모드를 바꿉니다 (대상이 없으면 이 채널)"},
    {"nick", "/nick 새닉네임: 닉네임을 바꿉니다"},
    {"msg", "/msg 닉네임 할말: 한 줄 귓속말을 보냅니다"},
    {"notice", "/notice 대상 할말: 알림을 보냅니다"},
    {"query", "/query 닉네임: 1:1 대화창을 엽니다"},
    {"me", "/me 할말: 행동을 보냅니다"},
    {"ctcp", "/ctcp 닉네임 요청 [내용]: CTCP 요청을 보냅니다 (VERSION, PING, TIME…)"},
    {"quote", "/quote 줄 (/raw): 줄을 그대로 서버에 보냅니다"},
    {"away", "/away [이유]: 자리비움을 알리거나 (이유 없이) 돌아옵니다"},
    {"whois", "/whois 닉네임: 그 사람의 정보를 봅니다"},
    {"ignore", "/ignore [닉네임 또는 nick!user@host], /unignore: 무시 목록"},
    {"dcc", "/dcc chat 닉네임, /dcc send 닉네임 [파일]: DCC 채팅과 파일 보내기"},
    {"clear", "/clear: 이 창의 내용을 지웁니다"},
    {"quit", "/quit [이유]: 서버 접속을 끝냅니다"},
    {"help", "/help [명령]: 이 목록을 봅니다"},
};

// Aliases of a help entry's command word.
std::string_view helpNameOf(std::string_view word) {
    static constexpr std::pair<std::string_view, std::string_view> kAliases[] = {
        {"j", "join"},     {"leave", "part"}, {"cycle", "hop"},    {"raw", "quote"},
        {"deop", "op"},    {"voice", "op"},   {"devoice", "op"},   {"kb", "ban"},
        {"unignore", "ignore"}};
    // Matched case-insensitively; a word that is no alias comes back unchanged, so it can only
    // match an entry of its own name.
    for (const auto& [alias, name] : kAliases)
        if (cp949::equalsIgnoringCase(word, alias)) return name;
    return word;
}

}  // namespace

std::vector<std::string> ClientCommand::help(std::string_view command) {
    std::vector<std::string> lines;
    // An empty command lists every entry in table order; an unknown command gives an empty result.
    const std::string_view wanted = helpNameOf(command.starts_with('/') ? command.substr(1) : command);
    for (const HelpEntry& entry : kHelp)
        if (wanted.empty() || cp949::equalsIgnoringCase(wanted, entry.command))
            lines.emplace_back(entry.text);
    return lines;
}

ClientCommand ClientCommand::parse(std::string_view line, std::string_view channel) {
    ClientCommand command;
    std::string_view rest;
    const std::string_view word = firstWord(line, rest);
    auto is = [word](std::string_view name) { return cp949::equalsIgnoringCase(word, name); };
    // usage returns a copy of command, so a branch can end with return usage(...).
    auto usage = [&command](const char* what) {
        command.kind = Kind::Usage;
        command.text = what;
        return command;
    };

    if (is("me")) {
        if (rest.empty()) return usage("/me");
        command.kind = Kind::Me;
        command.text = rest;
    } else if (is("msg")) {
        std::string_view text;
        // The text is everything after the one space following the target, as typed: "bob  hi"
        // gives a text of " hi".
        const std::string_view target = firstWord(rest, text);
        if (target.empty() || text.empty()) return usage("/msg");
        command.kind = Kind::Msg;
        command.target = target;
        command.text = text;
    } else if (is("query")) {
        std::string_view ignored;
        // Only the first word counts, and a rest starting with a space gives an empty target and
        // so the usage.
        const std::string_view target = firstWord(rest, ignored);
        if (target.empty()) return usage("/query");
        command.kind = Kind::Query;
        command.target = target;
    } else if (is("dcc")) {
        std::string_view afterKind;
        const std::string_view kind = firstWord(rest, afterKind);
        std::string_view file;
        // For chat, anything after the nick is ignored; for send it is the file name, spaces
        // included.
        const std::string_view target = firstWord(afterKind, file);
        const bool chat = cp949::equalsIgnoringCase(kind, "chat");
        const bool send = cp949::equalsIgnoringCase(kind, "send");
        if ((!chat && !send) || target.empty()) return usage("/dcc");
        command.kind = chat ? Kind::DccChat : Kind::DccSend;
        command.target = target;
        // A name with spaces may come in quotes, as file managers paste it.
        if (send && file.size() >= 2 && file.front() == '"' && file.back() == '"')
            file = file.substr(1, file.size() - 2);
        if (send) command.text = file;
    } else if (is("whois") || is("unignore") || is("ignore")) {
        std::string_view ignored;
        const std::string_view target = firstWord(rest, ignored);
        const bool ignore = is("ignore");
        // ignore is accepted with an empty target; whois and unignore need one.
        if (target.empty() && !ignore) return usage(is("whois") ? "/whois" : "/unignore");
        command.kind = ignore ? Kind::Ignore : is("whois") ? Kind::Whois : Kind::Unignore;
        command.target = target;
    } else if (is("away")) {
        command.kind = Kind::Away;
        command.text = rest;
    } else if (is("clear")) {
        command.kind = Kind::Clear;
    } else if (is("help")) {
        command.kind = Kind::Help;
        std::string_view ignored;
        command.text = firstWord(rest, ignored);
    } else if (is("quote") || is("raw")) {
        if (rest.empty()) return usage("/quote");
        command.kind = Kind::Lines;
        // The rest goes to the server as one line, unchanged.
        command.lines.emplace_back(rest);
    } else if (!aliasLines(word, rest, channel, command)) {
        command.text = line;
    }
    return command;
}

bool ClientCommand::aliasLines(std::string_view word, std::string_view rest,
                               std::string_view channel, ClientCommand& command) {
    auto is = [word](std::string_view name) { return cp949::equalsIgnoringCase(word, name); };
    const std::vector<std::string_view> args = words(rest);
    // Each call appends, so one command can produce several lines in order.
    auto send = [&command](std::string line) {
        command.kind = Kind::Lines;
        command.lines.push_back(std::move(line));
    };
    auto usage = [&command](const char* what) {
        command.kind = Kind::Usage;
        command.text = what;
        // Clearing lines keeps a Usage result from carrying any line sent before the check.
        command.lines.clear();
        return true;
    };
    // The channel a command names first, else the window's; `used` tells whether it was named.
    auto channelOf = [&](bool& named) -> std::string {
        named = !args.empty() && isChannelName(args[0]);
        return named ? std::string(args[0]) : std::string(channel);
    };
    auto noChannel = [&command](const char* what) {
        command.kind = Kind::NoChannel;
        command.text = what;
        return true;
    };
    // What follows the first `skip` words, as typed.
    auto after = [&rest](size_t skip) {
        // Skips a word and the spaces after it `skip` times, keeping the remainder as typed: with
        // rest "#a  bye now", after(1) gives "bye now"; after(0) gives rest itself.
        std::string_view text = rest;
        for (size_t i = 0; i < skip; ++i) {
            std::string_view next;
            firstWord(text, next);
            text = next;
            while (text.starts_with(' ')) text.remove_prefix(1);
        }
        return std::string(text);
    };

    if (is("j") || is("join")) {
        if (args.empty()) return usage("/join");
        std::string name(args[0]);
        // A name without a channel prefix gets '#': "j foo key" sends "JOIN #foo key".
        if (!isChannelName(name)) name.insert(0, "#");
        send("JOIN " + name + (args.size() > 1 ? " " + std::string(args[1]) : ""));
        return true;
    }
    if (is("part") || is("leave") || is("hop") || is("cycle")) {
        bool named = false;
        const std::string target = channelOf(named);
        if (target.empty()) return noChannel(is("hop") || is("cycle") ? "/hop" : "/part");
        // The reason starts after the channel only when one was named; hop and cycle send no
        // reason at all.
        const std::string reason = after(named ? 1 : 0);
        if (is("hop") || is("cycle")) {
            send("PART " + target);
            send("JOIN " + target);
        } else {
            send("PART " + target + (reason.empty() ? "" : " :" + reason));
        }
        return true;
    }
    if (is("topic")) {
        bool named = false;
        const std::string target = channelOf(named);
        if (target.empty()) return noChannel("/topic");
        const std::string text = after(named ? 1 : 0);
        send("TOPIC " + target + (text.empty() ? "" : " :" + text));
        return true;
    }
    if (is("op") || is("deop") || is("voice") || is("devoice")) {
        if (channel.empty()) return noChannel("/op");
        if (args.empty()) return usage("/op");
        const char sign = is("op") || is("voice") ? '+' : '-';
        const char letter = is("op") || is("deop") ? 'o' : 'v';
        // Three to a line, which every server takes.
        for (size_t i = 0; i < args.size(); i += 3) {
            // For "op a b c d" in #x this sends "MODE #x +ooo a b c" and then "MODE #x +o d".
            const size_t n = std::min<size_t>(3, args.size() - i);
            std::string line = "MODE " + std::string(channel) + " " + sign + std::string(n, letter);
            for (size_t k = i; k < i + n; ++k) line += " " + std::string(args[k]);
            send(std::move(line));
        }
        return true;
    }
    if (is("kick") || is("kb") || is("ban")) {
        if (channel.empty()) return noChannel(is("ban") ? "/ban" : "/kick");
        if (args.empty()) return usage(is("ban") ? "/ban" : "/kick");
        const std::string nick(args[0]);
        // A bare nick becomes a mask for any user and host, "bob" giving "bob!*@*"; a word with
        // '!', '@' or '*' is used unchanged. The kick still uses the word as typed.
        const std::string mask = nick.find_first_of("!@*") == std::string::npos ? nick + "!*@*" : nick;
        // For kb the ban is sent before the kick.
        if (is("ban") || is("kb")) send("MODE " + std::string(channel) + " +b " + mask);
        if (is("kick") || is("kb")) {
            const std::string reason = after(1);
            send("KICK " + std::string(channel) + " " + nick + (reason.empty() ? "" : " :" + reason));
        }
        return true;
    }
    if (is("invite")) {
        if (args.empty()) return usage("/invite");
        // The second word is used as the channel without a prefix check.
        const std::string target = args.size() > 1 ? std::string(args[1]) : std::string(channel);
        if (target.empty()) return noChannel("/invite");
        send("INVITE " + std::string(args[0]) + " " + target);
        return true;
    }
    if (is("mode")) {
        // "/mode +m" in a channel means the channel; a named target goes as typed.
        if (!args.empty() && (args[0].starts_with('+') || args[0].starts_with('-')) &&
            !channel.empty()) {
            // Everything typed follows the channel, so "+o bob" in #x sends "MODE #x +o bob".
            send("MODE " + std::string(channel) + " " + std::string(rest));
            return true;
        }
        if (args.empty()) {
            if (channel.empty()) return usage("/mode");
            send("MODE " + std::string(channel));
            return true;
        }
        // Returning false lets parse pass the line on unchanged in text.
        return false;
    }
    if (is("nick")) {
        if (args.empty()) return usage("/nick");
        send("NICK " + std::string(args[0]));
        return true;
    }
    if (is("notice")) {
        const std::string text = after(1);
        if (args.empty() || text.empty()) return usage("/notice");
        send("NOTICE " + std::string(args[0]) + " :" + text);
        return true;
    }
    if (is("ctcp")) {
        if (args.size() < 2) return usage("/ctcp");
        std::string what(args[1]);
        for (char& c : what)
            if (c >= 'a' && c <= 'z') c = char(c - 32);
        const std::string more = after(2);
        // "ctcp bob ping 123" sends "PRIVMSG bob :\x01PING 123\x01"; with nothing after the
        // request, no space is added.
        send("PRIVMSG " + std::string(args[0]) + " :\x01" + what + (more.empty() ? "" : " " + more) +
             "\x01");
        return true;
    }
    if (is("quit")) {
        // The reason is sent as typed, spaces included.
        send(rest.empty() ? std::string("QUIT") : "QUIT :" + std::string(rest));
        return true;
    }
    return false;
}

}  // namespace quib
