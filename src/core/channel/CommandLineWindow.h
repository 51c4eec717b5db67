#pragma once
// What a window with a command line offers to the text typed in it: a channel window, a private
// conversation window and the status window.
#include <string>
#include <string_view>

namespace quib {

class CommandLineWindow {
public:
    virtual ~CommandLineWindow() = default;

    // Whom plain text goes to: the channel or the nick; empty for the status window, which
    // takes only "/" lines.
    virtual std::string messageTarget() const = 0;
    // Appends a display line (attribute codes rendered, ending in CR LF) to this window's pane.
    virtual void showLine(std::string_view displayLine) = 0;
    // "/clear": empties this window's pane.
    virtual void clearOutput() = 0;
    // "/query nick": opens (or shows) the private conversation window for the nick.
    virtual void openQuery(const std::string& nick) = 0;
    // Shows the line in the open private window for the nick; false when there is none.
    virtual bool showInQuery(const std::string& nick, std::string_view displayLine) = 0;
};

}  // namespace quib
