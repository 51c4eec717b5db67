#pragma once
// The walk over a display line's attribute bytes: 0x02 bold, 0x03 colour code, 0x0F plain,
// 0x16 reverse, 0x1F underline.  Produces the visible bytes and the styled runs over them.
// Each line starts from the default colours (the pane's text on the pane's background) with
// every attribute off.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// 0xAARRGGBB, as QRgb (QtGui is not available to the core).
using Rgb = uint32_t;

// The sixteen colours of the colour codes and of ColorBox1.
extern const Rgb kIrcColours[16];
// The pane's own text and background colours, which the view takes from the desktop's
// palette.  No colour code gives them (alpha 0): "^C1" stays black and "^C,0" white on any
// background.  Reverse swaps them.
constexpr Rgb kDefaultForeground = 0x00000000;
constexpr Rgb kDefaultBackground = 0x00FFFFFF;

struct StyleRun {
    int32_t start = 0;   // offset into the visible text (bytes)
    int32_t length = 0;  // bytes
    Rgb foreground = kDefaultForeground;
    Rgb background = kDefaultBackground;
    bool bold = false;
    bool underline = false;
};

// Reuses the caller's buffers (no allocation once they have grown).  Runs cover the whole
// visible text in order; adjacent runs of equal style are merged.
void walkAttributes(std::string_view line, std::string& visible, std::vector<StyleRun>& runs);

}  // namespace quib
