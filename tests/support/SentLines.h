#pragma once
// The protocol lines in a stretch of sent bytes, and what a server makes of them when it relays
// them with the longest usual ":nick!user@host " in front.
#include <string>
#include <string_view>
#include <vector>

#include "core/channel/OutgoingMessage.h"

namespace quib::test {

inline std::vector<std::string> sentLines(std::string_view sent) {
    std::vector<std::string> lines;
    while (!sent.empty()) {
        const size_t end = sent.find("\r\n");
        lines.emplace_back(sent.substr(0, end));
        if (end == std::string_view::npos) break;
        sent.remove_prefix(end + 2);
    }
    return lines;
}

// Bytes of the line as relayed to the others, CR LF included.
inline size_t relayedLength(std::string_view ownNick, std::string_view line) {
    return 1 + ownNick.size() + OutgoingMessage::kUserHostAllowance + 1 + line.size() + 2;
}

}  // namespace quib::test
