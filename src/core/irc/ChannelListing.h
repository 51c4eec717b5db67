#pragma once
// Where the server's channel listing goes (321 start, 322 one channel, 323 end, 263 refusal):
// the handlers feed it, the channel list model keeps it.  Without one the listing stays a
// run of lines in the status log.
#include <optional>
#include <string_view>

namespace quib {

class ChannelListing {
public:
    virtual ~ChannelListing() = default;
    // A LIST of ours is unanswered: the listing replies belong to it (and not to the log).
    virtual bool arriving() const = 0;
    virtual void listStart() = 0;
    // One channel of the listing: its name, its member count as sent (nothing: the server left
    // it out) and its topic.
    virtual void addEntry(std::string_view name, std::optional<std::string_view> users,
                          std::string_view topic) = 0;
    virtual void listEnd() = 0;
    // The connection ended or the server refused: the rows so far stay.
    virtual void abandon() = 0;
    // What arrived since the last call becomes visible.
    virtual void flush() = 0;
};

}  // namespace quib
