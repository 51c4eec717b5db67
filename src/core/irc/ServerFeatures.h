#pragma once
// What the server tells of itself in its 005 (RPL_ISUPPORT) replies: member statuses, channel
// prefixes, case rules, limits and the network's name.  Kept per connection: a new connection
// starts from the defaults below, and a server may change a feature (or withdraw it with
// "-NAME") at any time.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/NameRules.h"

namespace quib {

struct ParsedLine;

// The member statuses of a server, highest first: mode letters and the symbols shown for them.
struct MemberPrefixes {
    std::string modes = "ov";
    std::string symbols = "@+";

    // Index of a symbol or mode letter (0 = highest), or npos.
    size_t rankOfSymbol(char symbol) const { return symbol ? symbols.find(symbol) : npos; }
    size_t rankOfMode(char mode) const { return mode ? modes.find(mode) : npos; }
    bool isSymbol(char c) const { return rankOfSymbol(c) != npos; }
    bool operator==(const MemberPrefixes&) const = default;
    static constexpr size_t npos = std::string::npos;
};

// What a member list needs to know of its server.
struct MemberRules {
    MemberPrefixes prefixes;
    NameRules names;
    bool operator==(const MemberRules&) const = default;
};

class ServerFeatures {
public:
    // Channel prefixes when the server names none.
    static constexpr std::string_view kDefaultChanTypes = "#&+!";
    // The modes of a server that tells nothing: lists, always with an argument, with an
    // argument when set, flags.
    static constexpr std::string_view kDefaultChanModes = "b,k,l,imnpst";

    // Back to what a server that said nothing offers.  `utf8`: the server's text encoding.
    void reset(bool utf8 = false);

    // The tokens of one 005 line ("005 me TOKEN TOKEN=value -TOKEN :are supported").
    // Returns true when the member statuses or the case rules changed.
    bool apply(const ParsedLine& line);
    // One token ("PREFIX=(ov)@+", "-NICKLEN"); true when statuses or case rules changed.
    bool applyToken(std::string_view token);

    const MemberPrefixes& prefixes() const { return rules_.prefixes; }
    const NameRules& names() const { return rules_.names; }
    const MemberRules& memberRules() const { return rules_; }
    const std::string& chanTypes() const { return chanTypes_; }
    bool isChannel(std::string_view name) const {
        return !name.empty() && chanTypes_.find(name[0]) != std::string::npos;
    }
    // The kind of argument a channel mode letter takes: 'A' list, 'B' always, 'C' when set,
    // 'D' never; 0 for a letter the server did not name.  Member statuses are not in here.
    char modeKind(char letter) const;

    // How many channels of the kind of `channel` (its first character) we may join; nothing
    // when the server sets no limit.
    std::optional<int> channelLimit(std::string_view channel) const;
    // How many of the joined channels count towards the limit of `channel`.
    int channelsCounted(std::string_view channel, const std::vector<std::string>& joined) const;
    std::optional<int> nickLength() const { return nickLength_; }
    std::optional<int> topicLength() const { return topicLength_; }
    // The network's name as the server wrote it (escapes such as "\x20" decoded); "" unknown.
    const std::string& network() const { return network_; }

private:
    void setDefault(std::string_view name);

    MemberRules rules_;
    std::string chanTypes_{kDefaultChanTypes};
    std::string chanModes_{kDefaultChanModes};
    std::string chanLimit_;  // "#&:120,+:10" as sent
    std::optional<int> maxChannels_;
    std::optional<int> nickLength_;
    std::optional<int> topicLength_;
    std::string network_;
};

}  // namespace quib
