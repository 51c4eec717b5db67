#pragma once
// Joining many channels at once (a rejoin after a lost connection, hundreds behind a
// bouncer): several to a JOIN line, as servers take them, within a protocol line.  Keys go
// positionally ("JOIN #a,#b,#c keyA,keyB"), so on each line the channels with a key come first
// and the keys follow in the same order.
#include <string>
#include <utility>
#include <vector>

namespace quib {

struct JoinLines {
    // The room the channel and key lists may take: a 512-byte line less "JOIN ", the space
    // between the lists and CR LF.
    static constexpr size_t kListBytes = 512 - 5 - 1 - 2;

    // (channel, key) pairs, key "" for none; the lines without CR LF, in the order given
    // (keyed ones of a line first).  A channel too long to share a line goes on one alone.
    static std::vector<std::string> pack(const std::vector<std::pair<std::string, std::string>>& channels,
                                         size_t listBytes = kListBytes);
};

}  // namespace quib
