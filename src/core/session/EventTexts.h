#pragma once
// The formats of the event lines shown in channel windows, as CP949 bytes.  They are printf
// formats: received text (nicks, channels, reasons) only ever fills their "%s" places.  The
// first "%s" of each takes the line's colour code.
#include <string>

#include "core/irc/TextAttributes.h"

namespace quib {

class EventTexts {
public:
    // Built once from the UTF-8 literals.
    static const EventTexts& get();

    std::string ownNick;              // colour, old nick, new nick
    std::string otherNick;            // colour, old nick, new nick
    std::string ownJoin;              // colour, channel
    std::string otherJoin;            // colour, nick
    std::string partWithReason;       // colour, nick, reason
    std::string part;                 // colour, nick
    std::string quitWithMessage;      // colour, nick, message
    std::string quit;                 // colour, nick
    std::string mode;                 // colour, nick, mode text
    std::string topic;                // colour, nick, topic
    std::string topicSetAt;           // colour, time text, setter
    std::string ownKickWithReason;    // colour, kicker, reason
    std::string ownKick;              // colour, kicker
    std::string otherKickWithReason;  // colour, kicker, victim, reason
    std::string otherKick;            // colour, kicker, victim

private:
    EventTexts();
};

}  // namespace quib
