#pragma once
// Whether someone else's message names us.  Our nick counts where it stands as a word: nothing
// of a nick (ASCII letters, digits and [ ] \ ` _ ^ { | } -) right before it, and after it the end,
// a character that cannot be part of a nick, or Korean text (particles and titles follow a name
// directly: "철수야", "me님").  Letters compare as the server folds nicks (its CASEMAPPING:
// "[Bot]" is named by "{bot}" on an rfc1459 server, not on an ascii one).
#include <string>
#include <string_view>
#include <vector>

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
    // The same for the user's highlight words (CP949 bytes, as the settings keep them): a word
    // of nick characters counts where it stands as a word, as the nick does; any other (Korean)
    // wherever it stands.  A line in UTF-8 is matched against the words in UTF-8.
    static bool wordInDisplayLine(std::string_view line, std::string_view ownNick,
                                  const std::vector<std::string>& words,
                                  const NameRules& rules = {});

private:
    // Sender and text of someone's message or action line; false for any other line.
    static bool talkOf(std::string_view line, std::string_view& from, std::string_view& text);
};

}  // namespace quib
