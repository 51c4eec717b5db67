#pragma once
// How the user's own channel messages look: the attribute codes that go in front of every
// typed line (and of a "/me").  The channel window's check boxes and colour box edit it; it is
// stored with the window's layout in the channel's section of settings.ini.
#include <string>

namespace quib {

struct ChannelSettings;

struct ComposeStyle {
    bool bold = false;
    bool underline = false;
    bool reverse = false;
    bool color = false;
    int colorIndex = 1;  // the colour number sent after 0x03 when `color` is on

    // Bold 0x02, Underline 0x1F, Color 0x03 + colour number, Reverse 0x16, in that order; a
    // negative colour number goes out as 0.
    std::string prefix() const;
    // "스타일리셋": every attribute off; the chosen colour stays for the next time.
    void reset();

    static ComposeStyle from(const ChannelSettings& settings);
    void storeIn(ChannelSettings& settings) const;

    bool operator==(const ComposeStyle&) const = default;
};

}  // namespace quib
