#include "core/channel/ChannelWindowList.h"

#include <algorithm>

namespace quib {

ChannelWindowList::ChannelWindowList(ChannelWindowFactory& factory) : factory_(factory) {}

ChannelWindowList::~ChannelWindowList() {
    clear();
}

ChannelView* ChannelWindowList::add(const std::string& name) {
    windows_.push_back(factory_.createChannelWindow(name));
    return windows_.back().get();
}

ChannelView* ChannelWindowList::findByName(std::string_view name) const {
    // No channel is called "", so an empty name must not reach a window that got one.
    if (name.empty()) return nullptr;
    for (const auto& w : windows_)
        if (w->channelName() == name) return w.get();
    return nullptr;
}

ChannelView* ChannelWindowList::findByOutputPane(const QObject* pane) const {
    if (!pane) return nullptr;
    for (const auto& w : windows_)
        if (w->outputPane() == pane) return w.get();
    return nullptr;
}

bool ChannelWindowList::remove(ChannelView* window) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [window](const auto& w) { return w.get() == window; });
    if (window == nullptr || it == windows_.end()) return false;
    // Unlink first, so nothing the window does while closing can find it half-gone; close
    // before destroying, because the close stores the window's layout.
    std::unique_ptr<ChannelView> owned = std::move(*it);
    windows_.erase(it);
    owned->closeWindow();
    return true;
}

void ChannelWindowList::clear() {
    std::list<std::unique_ptr<ChannelView>> doomed;
    doomed.swap(windows_);
    for (auto& w : doomed) {
        w->closeWindow();
        w.reset();
    }
}

}  // namespace quib
