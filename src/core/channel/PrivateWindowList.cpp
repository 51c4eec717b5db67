#include "core/channel/PrivateWindowList.h"

#include "core/platform/Cp949.h"

namespace quib {

PrivateView* PrivateWindowList::find(std::string_view nick) const {
    for (const auto& window : windows_)
        if (cp949::equalsIgnoringCase(window->peerNick(), nick)) return window.get();
    return nullptr;
}

PrivateView& PrivateWindowList::open(const std::string& nick) {
    if (PrivateView* window = find(nick)) return *window;
    windows_.push_back(factory_.createPrivateWindow(nick));
    return *windows_.back();
}

void PrivateWindowList::rename(std::string_view oldNick, const std::string& newNick) {
    if (cp949::equalsIgnoringCase(oldNick, newNick)) {
        if (PrivateView* window = find(oldNick)) window->setPeerNick(newNick);
        return;
    }
    // A window already open for the new nick keeps its own talk.
    if (find(newNick)) return;
    if (PrivateView* window = find(oldNick)) window->setPeerNick(newNick);
}

}  // namespace quib
