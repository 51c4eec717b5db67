#pragma once
// Whether someone else's message names us.  Our nick counts where it stands as a word: nothing
// of a nick (ASCII letters, digits and [ ] \ ` _ ^ { | } -) right before it, and after it the end,
// a character that cannot be part of a nick, or Korean text (particles and titles follow a name
// directly: "철수야", "me님").  Letters compare as the server folds nicks (its CASEMAPPING:
// "[Bot]" is named by "{bot}" on an rfc1459 server, not on an ascii one).
#include <string_view>

#include "core/irc/NameRules.h"

namespace quib {

class Mention {
public:
    static bool namesNick(std::string_view text, std::string_view nick,
                          const NameRules& rules = {});
    // A display line of a channel message ("\x02<nick>\x02 text") or action ("\x03" "6* nick
    // text") from someone other than `ownNick` whose text names `ownNick`.  Event lines and our
    // own echo never count.
    static bool inDisplayLine(std::string_view line, std::string_view ownNick,
                              const NameRules& rules = {});
};

}  // namespace quib
