/*
 * Collects the member nicks that start with the typed word, sorted and without duplicates, and
 * hands them out one per next() call in a cycle, each with the suffix start() chose.
 */
#include "core/channel/NickCompleter.h"

#include <algorithm>

#include "core/platform/Cp949.h"

namespace quib {

namespace {

// Alphabetical without regard to ASCII case; ties by bytes, so the order is always the same.
bool before(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
        const int x = lower(static_cast<unsigned char>(a[i]));
        const int y = lower(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y;
    }
    // With equal letters the shorter comes first: "ab" before "Abc". At the same length raw bytes
    // decide, so "Ab" (0x41) comes before "ab".
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

bool NickCompleter::start(std::string_view word, bool atLineStart,
                          const std::vector<std::string>& nicks, std::string_view ownNick) {
    matches_.clear();
    index_ = 0;
    atLineStart_ = atLineStart;
    if (word.empty()) return false;
    for (const std::string& nick : nicks) {
        if (cp949::equalsIgnoringCase(nick, ownNick)) continue;
        if (cp949::startsWithIgnoringCase(nick, word)) matches_.push_back(nick);
    }
    std::sort(matches_.begin(), matches_.end(), before);
    // Sorting puts byte-identical nicks side by side, so unique drops repeats from the member
    // list.
    matches_.erase(std::unique(matches_.begin(), matches_.end()), matches_.end());
    return !matches_.empty();
}

std::string NickCompleter::next() {
    if (matches_.empty()) return {};
    std::string completion = matches_[index_];
    // Wraps to 0 after the last match, so a third Tab over two matches gives the first again.
    index_ = (index_ + 1) % matches_.size();
    completion += atLineStart_ ? ": " : " ";
    return completion;
}

}  // namespace quib
