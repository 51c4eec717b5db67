#pragma once
// What happens to a line typed in a command line.  Plain text goes to the window's target as
// messages, cut to fit, each piece echoed; a "/" line is one of the client's own commands
// ("/me", "/msg", "/query", "/clear") or goes out raw exactly as typed after the slash.
#include <cstddef>
#include <string>
#include <string_view>

namespace quib {

class CommandLineWindow;
class IrcServer;

class TypedLine {
public:
    // One line of text as a message to the window's target, with the attribute prefix `lead`.
    static void sendMessage(IrcServer& server, CommandLineWindow& window, std::string_view lead,
                            std::string_view text);
    // `afterSlash` is the line without its leading "/".
    static void runCommand(IrcServer& server, CommandLineWindow& window, std::string_view lead,
                           std::string_view afterSlash);

    // The echo of an own message and of an own action, as display lines.
    static std::string ownMessageLine(std::string_view ownNick, std::string_view lead,
                                      std::string_view piece);
    static std::string ownActionLine(std::string_view ownNick, std::string_view lead,
                                     std::string_view piece);
    // What a window says after Esc gave up `count` lines the pace still kept back.
    static std::string droppedLinesNote(size_t count);
    // The echo of "/msg nick text" in a window other than the nick's own.
    static std::string sentPrivateLine(std::string_view nick, std::string_view piece);
};

}  // namespace quib
