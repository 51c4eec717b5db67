#pragma once
// One server line, parsed once: the fields of its three forms, its parameters (middles and the
// trailing one) and its message tags.  Every field is a view into the parser's work copy of the
// line (no allocation per line) and is cut to its capacity; handlers read these and never cut
// the raw text again.
#include <array>
#include <cstddef>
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

    // The message tags ("a=b;c" of "@a=b;c :nick!u@h PRIVMSG ..."), raw; empty without any.
    std::string_view Tags;

    // The parameters after the command: the server form's target is the first.  Runs of spaces
    // separate them; one that starts with ':' is the trailing parameter and takes the rest of
    // the line (without its colon).  A fifteenth parameter takes the rest as well.
    static constexpr size_t kMaxParams = 15;
    std::array<std::string_view, kMaxParams> params{};
    size_t paramCount = 0;
    bool hasTrailing = false;  // the last parameter was marked by ':'

    std::string_view param(size_t index) const {
        return index < paramCount ? params[index] : std::string_view();
    }
    bool isTrailing(size_t index) const { return hasTrailing && index + 1 == paramCount; }
    // The text from parameter `index` to the end of the line as the server wrote it: the
    // colon of a trailing parameter kept (rawFrom) or left out (restFrom).  Empty past the last.
    std::string_view rawFrom(size_t index) const;
    std::string_view restFrom(size_t index) const;
    // The parameter text the list was cut from.
    std::string_view arguments;
};

// Field capacities in bytes, terminating NUL included (a field holds at most capacity - 1).
// The widths of the parsed-line record's fields; a longer field is cut on a character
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
