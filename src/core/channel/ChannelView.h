#pragma once
// What the server-line handlers need from a channel window.  TChanForm implements it; tests use
// a fake.  Named after what the window does, not after its controls.
#include <memory>
#include <string>
#include <string_view>

class QObject;

namespace quib {

class NickListModel;

class ChannelView {
public:
    virtual ~ChannelView() = default;

    // The channel's name exactly as the own JOIN gave it: the registry key and settings section.
    virtual const std::string& channelName() const = 0;

    // Appends a display line (CP949 bytes with attribute codes, normally ending in CR LF) at the
    // end of the output pane, attributes rendered.
    virtual void appendLine(std::string_view displayLine) = 0;

    virtual void setTopic(std::string_view topic) = 0;
    virtual NickListModel& nickList() = 0;
    // UserNumText shows the number of nick-list entries.
    virtual void refreshMemberCount() = 0;

    // Mode panel.
    virtual void hideAllModes() = 0;
    virtual void setFlagMode(char mode, bool on) = 0;  // 'p' 's' 'm' 'n' 't' 'i'
    virtual void setKeyMode(bool on) = 0;  // PassWordSetted shown, DelPass on, SetPass off
    virtual void setLimitMode(bool on, std::string_view limit = {}) = 0;  // Limit, Limit2, Limit3

    // Own JOIN: clear CommandLine, caption = channel name, hide the mode labels.
    virtual void prepareForJoin() = 0;
    // Own JOIN of a new window: layout and options from the channel's settings section; shows
    // the window unless AutoShow is stored.
    virtual void restoreSettings() = 0;

    // Ban list of the channel settings dialog.
    virtual void addBanEntry(std::string_view setter, std::string_view mask,
                             std::string_view when) = 0;  // also disables its two buttons
    virtual void endBanList() = 0;                        // enables them again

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
    // A new hidden channel window for the name.
    virtual std::unique_ptr<ChannelView> createChannelWindow(const std::string& name) = 0;
};

}  // namespace quib
