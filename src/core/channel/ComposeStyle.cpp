/*
 * Turns the user's chosen attributes into the code prefix put before typed lines, and copies them
 * to and from a channel's settings so the window's boxes and the stored section stay in step.
 */
#include "core/channel/ComposeStyle.h"

#include <algorithm>

#include "core/channel/ChannelSettings.h"

namespace quib {

std::string ComposeStyle::prefix() const {
    std::string codes;
    if (bold) codes += '\x02';
    if (underline) codes += '\x1F';
    if (color) {
        codes += '\x03';
        // Clamped so a negative index never puts a minus sign after 0x03: -3 goes out as "0".
        codes += std::to_string(std::max(0, colorIndex));
    }
    if (reverse) codes += '\x16';
    return codes;
}

void ComposeStyle::reset() {
    bold = underline = reverse = color = false;
}

ComposeStyle ComposeStyle::from(const ChannelSettings& settings) {
    return ComposeStyle{settings.bold, settings.underline, settings.reverse, settings.color,
                        settings.colorIndex};
}

void ComposeStyle::storeIn(ChannelSettings& settings) const {
    settings.bold = bold;
    settings.underline = underline;
    settings.reverse = reverse;
    settings.color = color;
    settings.colorIndex = colorIndex;
}

}  // namespace quib
