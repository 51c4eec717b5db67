#pragma once
// The commands the client itself understands in a command line: "/me text" (an action),
// "/msg nick text", "/query nick", "/clear", "/dcc chat nick" and "/dcc send nick [file]",
// "/whois nick", "/away [words]", "/ignore [nick or mask]" and "/unignore nick or mask", and
// "/help [command]".  The short forms people type from other clients become protocol lines,
// on the window's channel where one is implied: /j /join, /part /leave, /hop /cycle,
// /topic, /op /deop /voice /devoice, /kick, /ban, /kb, /invite, /mode, /nick, /notice,
// /ctcp, /quote and /raw (the rest of the line as written), /quit.
// Command words match without regard to case; every other "/" line goes out raw, exactly as
// typed after the slash.
#include <string>
#include <string_view>
#include <vector>

namespace quib {

struct ClientCommand {
    enum class Kind {
        Raw,    // text: the line after the slash, unchanged
        Me,     // text
        Msg,    // target, text
        Query,  // target
        Clear,
        DccChat,   // target
        DccSend,   // target, text: the file (empty: the user chooses one)
        Whois,     // target
        Away,      // text: the away message (empty: back)
        Ignore,    // target: the nick or mask (empty: list the ignored)
        Unignore,  // target
        Usage,     // a client command without what it needs; text: "/me", "/msg", "/query", "/dcc",
                   // "/whois", "/unignore", "/join", "/kick", ...
        Lines,     // lines: protocol lines to send in order (without CR LF)
        NoChannel, // text: a channel command typed where no channel is implied
        Help,      // text: the command asked about ("" for all)
    };

    Kind kind = Kind::Raw;
    std::string target;
    std::string text;
    std::vector<std::string> lines;

    // `line` is what follows the "/"; `channel` the window's channel ("" in a private or the
    // status window).
    static ClientCommand parse(std::string_view line, std::string_view channel = {});
    // The help text, one entry a line (UTF-8): all commands, or the one asked about (empty
    // when it is not ours).
    static std::vector<std::string> help(std::string_view command);

private:
    // The short forms that become protocol lines; false when `word` is none of them.
    static bool aliasLines(std::string_view word, std::string_view rest, std::string_view channel,
                           ClientCommand& command);
};

}  // namespace quib
