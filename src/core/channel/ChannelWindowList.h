#pragma once
// The registry of open channel windows, found by exact channel name (byte for byte, case
// sensitive) or by output pane.  Oldest first; new windows go to the end; no uniqueness check.
// An entry owns its window; removal closes the window (so it stores its layout) before
// destroying it.
#include <list>
#include <memory>
#include <string>
#include <string_view>

#include "core/channel/ChannelView.h"

namespace quib {

class ChannelWindowList {
public:
    explicit ChannelWindowList(ChannelWindowFactory& factory);
    ~ChannelWindowList();  // clear()
    ChannelWindowList(const ChannelWindowList&) = delete;
    ChannelWindowList& operator=(const ChannelWindowList&) = delete;

    // Creates a hidden window for the name and appends it.
    ChannelView* add(const std::string& name);
    ChannelView* findByName(std::string_view name) const;
    ChannelView* findByOutputPane(const QObject* pane) const;
    // false for nullptr or a window not in the list; otherwise unlink, close, destroy.
    bool remove(ChannelView* window);
    // Closes and destroys every window, first to last.
    void clear();

    bool empty() const { return windows_.empty(); }
    // Walk first to last; the callback must not add or remove windows.
    template <class F>
    void forEach(F&& visit) const {
        for (const auto& w : windows_) visit(*w);
    }

private:
    ChannelWindowFactory& factory_;
    std::list<std::unique_ptr<ChannelView>> windows_;
};

}  // namespace quib
