#pragma once
// What a channel window is asked to do by the rest of the program.  What it hears of changes to
// its channel comes from the channel's state (ChannelObserver), not from here.  TChanForm
// implements it; tests use a recording fake.  Named after what happens, not after the window's
// controls.
#include <memory>

class QObject;

namespace quib {

class ChannelState;

class ChannelView {
public:
    virtual ~ChannelView() = default;

    // Own JOIN: an empty command line, the channel's name as caption, the modes cleared.
    virtual void joined() = 0;
    // Own JOIN of a new window: layout and options from the channel's settings section; shows
    // the window unless AutoShow is stored or `show` is false (the window then waits hidden,
    // with no backing store, until the user opens it).
    virtual void restoreSettings(bool show) = 0;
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
    // A new hidden window drawing from the channel's state (which outlives it); it observes
    // the state while it lives.
    virtual std::unique_ptr<ChannelView> createChannelWindow(ChannelState& channel) = 0;
};

}  // namespace quib
