#pragma once
// What a channel window hears about its channel.  The handlers change the channel's state
// (ChannelState) and then call these, so the window can draw what changed; the lines and the
// members are models the window's views follow by themselves.  TChanForm implements it; tests
// use a recording fake.  Named after what happened, not after the window's controls.
#include <memory>
#include <string_view>

class QObject;

namespace quib {

class ChannelState;

class ChannelView {
public:
    virtual ~ChannelView() = default;

    // A display line (CP949 bytes with attribute codes and its CR LF) was added to the lines.
    virtual void lineShown(std::string_view displayLine) = 0;
    virtual void topicChanged() = 0;
    virtual void membersChanged() = 0;  // the member count to show
    virtual void modesChanged() = 0;    // flags, key, limit
    virtual void banListChanged() = 0;  // entries added, or the listing ended

    // Own JOIN: an empty command line, the channel's name as caption, the modes cleared.
    virtual void joined() = 0;
    // Own JOIN of a new window: layout and options from the channel's settings section; shows
    // the window unless AutoShow is stored.
    virtual void restoreSettings() = 0;
    // Shows the window and restores it from minimised.
    virtual void showNormal() = 0;
    // The window's close handling (stores its layout, hides it).
    virtual void closeWindow() = 0;
    // The output pane, for findByOutputPane.
    virtual const QObject* outputPane() const = 0;
};

class ChannelWindowFactory {
public:
    virtual ~ChannelWindowFactory() = default;
    // A new hidden window drawing from the channel's state (which outlives it).
    virtual std::unique_ptr<ChannelView> createChannelWindow(ChannelState& channel) = 0;
};

}  // namespace quib
