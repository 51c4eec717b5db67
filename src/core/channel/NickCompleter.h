#pragma once
// Tab completion of a nick from a window's member list.  The word before the caret is matched
// against the members' nicks without regard to ASCII case; repeated Tabs cycle through the
// matches in alphabetical order.  A nick completed at the start of the line is followed by ": ",
// elsewhere by a space.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

class NickCompleter {
public:
    // Begins a completion of `word`; false (and no completion) when no nick matches.  Our own
    // nick is never offered.
    bool start(std::string_view word, bool atLineStart, const std::vector<std::string>& nicks,
               std::string_view ownNick);
    // The next completion, suffix included; cycles.  Only after a successful start().
    std::string next();
    bool active() const { return !matches_.empty(); }
    void reset() { matches_.clear(); }

private:
    std::vector<std::string> matches_;
    size_t index_ = 0;
    bool atLineStart_ = false;
};

}  // namespace quib
