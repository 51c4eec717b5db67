#include "core/channel/ChannelWindowList.h"

#include <algorithm>

#include "core/channel/ChatLog.h"

namespace quib {

ChannelWindowList::ChannelWindowList(ChannelWindowFactory& factory, ChatLog* chatLog)
    : factory_(factory), chatLog_(chatLog) {}

ChannelWindowList::~ChannelWindowList() {
    clear();
}

Channel* ChannelWindowList::add(const std::string& name) {
    auto channel = std::make_unique<Channel>(name);
    channel->state.members().setRules(rules_);
    if (chatLog_) chatLog_->attach(channel->state.lines(), name, rules_.names.utf8);
    channel->state.lines().setStamp(stamp_);
    channel->state.lines().setLineLimit(lineLimit_);
    channel->state.setDefaultMemberLines(memberLines_);
    channel->view = factory_.createChannelWindow(channel->state);
    Channel* added = channel.get();
    channels_.push_back(std::move(channel));
    // The first of two same-named channels stays the one found, as a walk would find it.
    byName_.emplace(rules_.names.fold(added->state.name()), added);
    return added;
}

void ChannelWindowList::setLineStamp(LineStore::Stamp stamp) {
    stamp_ = std::move(stamp);
    for (const auto& c : channels_) c->state.lines().setStamp(stamp_);
}

void ChannelWindowList::setLineLimit(int64_t maxLines) {
    lineLimit_ = maxLines;
    for (const auto& c : channels_) c->state.lines().setLineLimit(lineLimit_);
}

void ChannelWindowList::setDefaultMemberLines(QuietEvents::Mode mode) {
    memberLines_ = mode;
    for (const auto& c : channels_) c->state.setDefaultMemberLines(mode);
}

void ChannelWindowList::setMemberRules(const MemberRules& rules) {
    if (rules == rules_) return;
    rules_ = rules;
    byName_.clear();
    for (const auto& c : channels_) {
        byName_.emplace(rules_.names.fold(c->state.name()), c.get());
        c->state.members().setRules(rules_);
    }
}

Channel* ChannelWindowList::findByName(std::string_view name) const {
    // No channel is called "", so an empty name must not reach a window that got one.
    if (name.empty()) return nullptr;
    const auto found = byName_.find(rules_.names.fold(name));
    return found == byName_.end() ? nullptr : found->second;
}

void ChannelWindowList::forgetName(const Channel& channel) {
    const std::string key = rules_.names.fold(channel.state.name());
    const auto found = byName_.find(key);
    if (found == byName_.end() || found->second != &channel) return;
    byName_.erase(found);
    // A same-named channel further on (never made by the program, but possible) takes over.
    for (const auto& c : channels_)
        if (rules_.names.fold(c->state.name()) == key) {
            byName_.emplace(key, c.get());
            return;
        }
}

Channel* ChannelWindowList::findByOutputPane(const QObject* pane) const {
    if (!pane) return nullptr;
    for (const auto& c : channels_)
        if (c->view->outputPane() == pane) return c.get();
    return nullptr;
}

bool ChannelWindowList::remove(Channel* channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(),
                           [channel](const auto& c) { return c.get() == channel; });
    if (channel == nullptr || it == channels_.end()) return false;
    // Unlink first, so nothing the window does while closing can find it half-gone; close
    // before destroying, because the close stores the window's layout.
    std::unique_ptr<Channel> owned = std::move(*it);
    channels_.erase(it);
    forgetName(*owned);
    owned->view->closeWindow();
    return true;
}

void ChannelWindowList::clear() {
    std::list<std::unique_ptr<Channel>> doomed;
    doomed.swap(channels_);
    byName_.clear();
    for (auto& c : doomed) {
        c->view->closeWindow();
        c.reset();
    }
}

}  // namespace quib
