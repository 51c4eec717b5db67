/*
 * Keeps every match of the find text over a LineStore, ordered by line id, and which match is
 * current. Line ids are the store's firstLineId plus a line index, so a match stays on its line
 * when lines leave the front. setText starts a fresh search of the whole store. update drops
 * matches on lines that have gone and searches only the lines appended since. current() turns the
 * stored id back into a line index for the view, and next/previous move the current match with
 * wrap-around.
 */
#include "core/channel/PaneSearch.h"

#include <algorithm>

#include "core/channel/LineStore.h"

namespace quib {

PaneSearch::PaneSearch(const LineStore& store) : store_(store) {}

void PaneSearch::setText(const QString& text, int64_t near) {
    finder_ = TextFinder(text);
    matches_.clear();
    current_ = -1;
    searchedUpToId_ = store_.firstLineId();
    searchFrom(0);
    if (matches_.empty()) return;
    // `near` is a line index, so it becomes an id; INT64_MAX is kept as is so that adding
    // firstLineId cannot overflow.
    const int64_t nearId = near == INT64_MAX ? INT64_MAX : store_.firstLineId() + near;
    const auto after = std::upper_bound(matches_.begin(), matches_.end(), nearId,
                                        [](int64_t id, const Match& m) { return id < m.lineId; });
    // upper_bound gives the first match past nearId, and the one before it is the last at or
    // before. For example, with matches on ids 3, 7 and 9 and nearId 8, `after` is index 2, so
    // current becomes 1.
    current_ = after == matches_.begin() ? 0 : int(after - matches_.begin()) - 1;
}

void PaneSearch::searchFrom(int64_t line) {
    const int64_t firstId = store_.firstLineId();
    // Set before the empty-finder return, so lines present now are marked searched even when there
    // is no text.
    searchedUpToId_ = firstId + store_.lineCount();
    if (finder_.empty()) return;
    store_.forEachShown(line, [&](int64_t at, std::string_view shown, bool utf8) {
        const int found = finder_.countInBytes(shown, utf8);
        // One Match for each occurrence; nth numbers them within the line from 0.
        for (int nth = 0; nth < found; ++nth) matches_.push_back(Match{firstId + at, nth});
    });
}

void PaneSearch::update() {
    const int64_t firstId = store_.firstLineId();
    // Matches on lines that are gone (cleared, or trimmed off the front); the current one keeps
    // its match, or goes to the oldest.
    const int64_t oldestId = firstId + store_.firstLine();
    const auto gone = std::partition_point(
        matches_.begin(), matches_.end(), [oldestId](const Match& m) { return m.lineId < oldestId; });
    const int dropped = int(gone - matches_.begin());
    if (dropped > 0) {
        matches_.erase(matches_.begin(), gone);
        // Shifts current back by the dropped count and clamps at the oldest match left. For
        // example, current 3 with 5 dropped becomes 0.
        current_ = matches_.empty() ? -1 : std::max(0, current_ - dropped);
    }
    // Resumes at whichever is later, the first unsearched id or the oldest kept line, converted
    // back to an index.
    const int64_t from = std::max(searchedUpToId_, oldestId) - firstId;
    const bool hadNone = matches_.empty();
    searchFrom(from);
    // The first matches to arrive after there were none make the oldest one current.
    if (hadNone && !matches_.empty()) current_ = 0;
}

std::optional<PaneSearch::Place> PaneSearch::current() const {
    if (current_ < 0 || current_ >= count()) return std::nullopt;
    const Match& m = matches_[size_t(current_)];
    return Place{m.lineId - store_.firstLineId(), m.nth};
}

void PaneSearch::next() {
    if (matches_.empty()) return;
    current_ = (current_ + 1) % count();
}

void PaneSearch::previous() {
    if (matches_.empty()) return;
    // Adding count keeps the operand non-negative, so moving back from 0 wraps to count-1.
    current_ = (current_ - 1 + count()) % count();
}

}  // namespace quib
