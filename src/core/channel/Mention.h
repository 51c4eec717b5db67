#pragma once
// Whether someone else's message names us.  Our nick counts where it stands as a word: nothing
// of a nick (ASCII letters, digits and [ ] \ ` _ ^ { | } -) right before it, and after it the end,
// a character that cannot be part of a nick, or Korean text (particles and titles follow a name
// directly: "철수야", "me님").  Letters compare as the server folds nicks (its CASEMAPPING:
// "[Bot]" is named by "{bot}" on an rfc1459 server, not on an ascii one).
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/ChatMessage.h"
#include "core/irc/NameRules.h"

namespace quib {

class Mention {
public:
    static bool namesNick(std::string_view text, std::string_view nick,
                          const NameRules& rules = {});
    // Whether a message is someone else's talk whose text names `ownNick` or one of the user's
    // highlight words (CP949 bytes, as the settings keep them): a word of nick characters
    // counts where it stands as a word, as the nick does; any other (Korean) wherever it
    // stands.  A text in UTF-8 is matched against the words in UTF-8.  Events, notes and our
    // own lines never count.
    static bool inMessage(const ChatMessage& message, std::string_view ownNick,
                          const std::vector<std::string>& words = {},
                          const NameRules& rules = {});
};

}  // namespace quib
