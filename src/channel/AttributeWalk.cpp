// Interim walk: drops the attribute bytes, default style only.  Replaced by the full renderer.
#include "channel/AttributeWalk.h"

namespace quib {

const Rgb kIrcColours[16] = {0xFFFFFFFF, 0xFF000000, 0xFF00007F, 0xFF009300,
                             0xFFFF0000, 0xFF7F0000, 0xFF9C009C, 0xFFFC7F00,
                             0xFFFFFF00, 0xFF00FC00, 0xFF009393, 0xFF00FFFF,
                             0xFF0000FC, 0xFFFF00FF, 0xFF7F7F7F, 0xFFAAAAAA};

void walkAttributes(std::string_view line, std::string& visible, std::vector<StyleRun>& runs) {
    visible.clear();
    runs.clear();
    for (char c : line)
        if (c != 0x02 && c != 0x03 && c != 0x0F && c != 0x16 && c != 0x1F) visible.push_back(c);
    if (!visible.empty()) runs.push_back(StyleRun{0, int32_t(visible.size())});
}

}  // namespace quib
