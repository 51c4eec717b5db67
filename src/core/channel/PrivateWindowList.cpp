#include "core/channel/PrivateWindowList.h"

#include "core/channel/ChatLog.h"
#include "core/platform/Cp949.h"

namespace quib {

PrivateView* PrivateWindowList::find(std::string_view nick) const {
    for (const auto& window : windows_)
        if (rules_.equal(window->peerNick(), nick)) return window.get();
    return nullptr;
}

PrivateView& PrivateWindowList::open(const std::string& nick) {
    if (PrivateView* window = find(nick)) return *window;
    windows_.push_back(factory_.createPrivateWindow(nick));
    if (chatLog_) chatLog_->attach(windows_.back()->lineStore(), nick, rules_.utf8);
    windows_.back()->lineStore().setStamp(stamp_);
    windows_.back()->lineStore().setLineLimit(lineLimit_);
    return *windows_.back();
}

void PrivateWindowList::setLineStamp(LineStore::Stamp stamp) {
    stamp_ = std::move(stamp);
    for (const auto& window : windows_) window->lineStore().setStamp(stamp_);
}

void PrivateWindowList::setLineLimit(int64_t maxLines) {
    lineLimit_ = maxLines;
    for (const auto& window : windows_) window->lineStore().setLineLimit(lineLimit_);
}

void PrivateWindowList::rename(std::string_view oldNick, const std::string& newNick) {
    PrivateView* window = find(oldNick);
    // A window already open for the new nick keeps its own talk.
    if (!window || (!rules_.equal(oldNick, newNick) && find(newNick))) return;
    window->setPeerNick(newNick);
    // The talk goes on in the file of the nick it is with now.
    if (chatLog_) chatLog_->attach(window->lineStore(), newNick, rules_.utf8);
}

}  // namespace quib
