#include "core/channel/ChannelState.h"

namespace quib {

ChannelState::ChannelState(std::string name) : name_(std::move(name)) {}

void ChannelState::queueNames(std::vector<NickListModel::Entry> entries, bool fresh) {
    if (fresh) {
        queuedNames_.clear();
        replaceMembers_ = true;
    }
    if (queuedNames_.empty())
        queuedNames_ = std::move(entries);
    else
        queuedNames_.insert(queuedNames_.end(), std::make_move_iterator(entries.begin()),
                            std::make_move_iterator(entries.end()));
    if (queuedNames_.size() >= kMaxQueuedNames) commitNames();
}

bool ChannelState::commitNames() {
    if (!namesQueued()) return false;
    std::vector<NickListModel::Entry> entries = std::move(queuedNames_);
    queuedNames_.clear();
    if (replaceMembers_) {
        replaceMembers_ = false;
        members_.replaceAll(std::move(entries));
    } else {
        members_.addMany(std::move(entries));
    }
    return true;
}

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
    banListingOpen_ = false;
}

void ChannelState::addBan(BanEntry entry) {
    if (bans_.size() < kMaxBans) bans_.push_back(std::move(entry));
    banListArriving_ = true;
}

}  // namespace quib
