#pragma once
// The fields of one server line in its three forms.  Every field is a view into the parser's
// work copy of the line (no allocation per line) and is cut to its capacity.
#include <string_view>

namespace quib {

struct ParsedLine {
    enum class Form { Ignored, NoPrefix, UserPrefix, ServerPrefix };
    Form form = Form::Ignored;

    // No prefix: Command, Rest.
    // User prefix: Nick, User, Host, Command, Rest.
    // Server prefix: Server (with its ":"), Command, Target, Params.
    std::string_view Command;
    std::string_view Rest;
    std::string_view Nick;
    std::string_view User;
    std::string_view Host;
    std::string_view Server;
    std::string_view Target;
    std::string_view Params;
};

// Field capacities in bytes, terminating NUL included (a field holds at most capacity - 1).
// The widths of the description's parsed-line record; a longer field is cut on a character
// boundary, never overflowed.
namespace FieldCapacity {
constexpr int NoPrefixCommand = 1024;
constexpr int NoPrefixRest = 1024;
constexpr int Nick = 64;
constexpr int User = 512;
constexpr int Host = 1020;
constexpr int UserCommand = 20;
constexpr int UserRest = 1024;
constexpr int Server = 30;
constexpr int ServerCommand = 20;
constexpr int Target = 64;
constexpr int Params = 8192;
constexpr int WorkCopy = 8192;
}  // namespace FieldCapacity

// Classifies and splits one complete line (CR LF included) into `out`, using `work`
// (FieldCapacity::WorkCopy bytes) as the work copy the views point into.
// Returns false for lines that are ignored (too short, unknown first byte, a server-prefix line
// with fewer than three spaces).
bool parseLine(std::string_view line, char* work, ParsedLine& out);

// The shared tokenising rule: skips leading delimiters, returns the field up to the next
// delimiter and sets `rest` to everything after that single delimiter (nothing skipped).
std::string_view nextToken(std::string_view text, std::string_view& rest, char delimiter = ' ');

}  // namespace quib
