#pragma once
// A channel MODE line as a list of changes: each letter with its sign, what it changes and the
// argument it takes, paired by position as the server's features say which letters take one.
// Pure: the handlers apply the list to the channel's state.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace quib {

class ServerFeatures;

struct ModeChange {
    enum class Kind : char {
        Member,   // a member status (o, v, h, ...): argument the nick
        Key,      // k: argument the key ("*" when the server hides it)
        Limit,    // l: argument the limit when set; none when taken
        List,     // a list mode (b, e, I, ...): argument the mask
        Setting,  // another mode with an argument (type B, or C while set)
        Flag,     // one of the flags the window shows (p s m n t i)
    };
    bool adding = true;
    char letter = 0;
    Kind kind = Kind::Flag;
    std::string_view argument;  // empty for a change without one, or one the line left out
    bool operator==(const ModeChange&) const = default;
};

// The letters ("+o-v+l") and the arguments that follow them.  Letters that neither take an
// argument nor are shown flags change nothing we keep and are left out.  At most kMaxChanges
// changes with an argument and kMaxFlags flags are made (a line carries far fewer).
struct ModeChanges {
    static constexpr size_t kMaxArguments = 16;
    static constexpr size_t kMaxFlags = 7;
    static std::vector<ModeChange> of(std::string_view letters,
                                      const std::vector<std::string_view>& arguments,
                                      const ServerFeatures& features);
};

}  // namespace quib
