/*
 * Keeps the sent lines, capped at kCapacity with the oldest dropped, plus a walk position. older
 * starts a walk and saves the draft; newer steps forward and ends the walk by handing the draft
 * back.
 */
#include "core/channel/InputHistory.h"

#include <utility>

namespace quib {

void InputHistory::add(std::string line) {
    position_.reset();
    draft_.clear();
    if (line.empty() || (!lines_.empty() && lines_.back() == line)) return;
    lines_.push_back(std::move(line));
    if (lines_.size() > kCapacity) lines_.pop_front();
}

std::optional<std::string> InputHistory::older(const std::string& current) {
    if (lines_.empty()) return std::nullopt;
    if (!position_) {
        draft_ = current;
        position_ = lines_.size() - 1;
        return lines_[*position_];
    }
    // At the oldest line the walk stays where it is and the box is left as it is.
    if (*position_ == 0) return std::nullopt;
    return lines_[--*position_];
}

std::optional<std::string> InputHistory::newer() {
    if (!position_) return std::nullopt;
    if (*position_ + 1 < lines_.size()) return lines_[++*position_];
    position_.reset();
    return std::exchange(draft_, {});
}

}  // namespace quib
