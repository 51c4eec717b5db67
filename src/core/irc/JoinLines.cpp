/*
 * Packs (channel, key) pairs into JOIN lines. Pairs gather on the current line until the next one
 * would push its byte count past listBytes, and that flushes the line. Flushing writes the keyed
 * channels first, so the key list lines up with them by position.
 */
#include "core/irc/JoinLines.h"

namespace quib {

std::vector<std::string> JoinLines::pack(
    const std::vector<std::pair<std::string, std::string>>& channels, size_t listBytes) {
    std::vector<std::string> lines;
    std::vector<const std::pair<std::string, std::string>*> keyed, open;
    size_t bytes = 0;  // of both lists on the line being filled, separators included
    const auto flush = [&] {
        if (keyed.empty() && open.empty()) return;
        std::string names, keys;
        for (const auto* channel : keyed) {
            names += (names.empty() ? "" : ",") + channel->first;
            keys += (keys.empty() ? "" : ",") + channel->second;
        }
        for (const auto* channel : open) names += (names.empty() ? "" : ",") + channel->first;
        lines.push_back("JOIN " + names + (keys.empty() ? "" : " " + keys));
        keyed.clear();
        open.clear();
        bytes = 0;
    };
    for (const auto& channel : channels) {
        if (channel.first.empty()) continue;
        const bool hasKey = !channel.second.empty();
        // Example: "#a" with key "k" costs 2 + (1 + 1) + 1 = 5, and "#b" with no key costs 2 + 1 =
        // 3.
        const size_t cost = channel.first.size() + (hasKey ? channel.second.size() + 1 : 0) + 1;
        // The bytes > 0 test lets a pair that costs more than listBytes start an empty line and
        // stand there alone.
        if (bytes > 0 && bytes + cost > listBytes) flush();
        (hasKey ? keyed : open).push_back(&channel);
        bytes += cost;
    }
    flush();
    return lines;
}

}  // namespace quib
