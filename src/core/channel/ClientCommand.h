#pragma once
// The few commands the client itself understands in a command line: "/me text" (an action),
// "/msg nick text", "/query nick", "/clear", "/dcc chat nick" and "/dcc send nick [file]",
// "/whois nick", "/away [words]", "/ignore [nick or mask]" and "/unignore nick or mask".
// Command words match without regard to case;
// every other "/" line goes out raw, exactly as typed after the slash.
#include <string>
#include <string_view>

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
                   // "/whois", "/unignore"
    };

    Kind kind = Kind::Raw;
    std::string target;
    std::string text;

    // `line` is what follows the "/".
    static ClientCommand parse(std::string_view line);
};

}  // namespace quib
