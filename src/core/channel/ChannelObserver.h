#pragma once
// What a channel's window hears about its channel, told by the channel's state itself.  Lines
// are told one by one as they are added; topic, members, modes and bans at most once per turn
// of the event loop, however many lines changed them.  TChanForm implements it; tests use a
// recording fake.
#include <string_view>

#include "core/irc/ChatMessage.h"

namespace quib {

class ChannelObserver {
public:
    virtual ~ChannelObserver() = default;

    // A message was added to the lines as the display line (CP949 or UTF-8 bytes with
    // attribute codes and its CR LF).  The message lives for the call only.
    virtual void lineShown(const ChatMessage& message, std::string_view displayLine) = 0;
    virtual void topicChanged() = 0;
    virtual void membersChanged() = 0;  // the member count to show
    virtual void modesChanged() = 0;    // flags, key, limit
    virtual void banListChanged() = 0;  // entries added, or the listing ended
};

}  // namespace quib
