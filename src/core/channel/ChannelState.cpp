#include "core/channel/ChannelState.h"

namespace quib {

ChannelState::ChannelState(std::string name) : name_(std::move(name)) {}

void ChannelState::setTopicSetter(std::string_view setter, int64_t time) {
    topicSetter_.assign(setter);
    topicTime_ = time;
}

bool ChannelState::flag(char letter) const {
    const size_t at = kFlagLetters.find(letter);
    return at != std::string_view::npos && flags_[at];
}

void ChannelState::setFlag(char letter, bool on) {
    const size_t at = kFlagLetters.find(letter);
    if (at != std::string_view::npos) flags_[at] = on;
}

void ChannelState::setLimit(bool on, std::string_view limit) {
    limited_ = on;
    if (on) limit_.assign(limit);
}

void ChannelState::clearModes() {
    flags_.fill(false);
    keySet_ = false;
    limited_ = false;
}

void ChannelState::clearBans() {
    bans_.clear();
    banListArriving_ = false;
}

void ChannelState::addBan(BanEntry entry) {
    bans_.push_back(std::move(entry));
    banListArriving_ = true;
}

}  // namespace quib
