/*
 * One lazily built instance stores the chosen font; a new value emits changed, while clearing it
 * emits nothing.
 */
#include "ui/platform/PaneFont.h"

namespace quib {

PaneFont& PaneFont::instance() {
    static PaneFont font;
    return font;
}

void PaneFont::choose(const std::optional<QFont>& font) {
    if (chosen_ == font) return;
    chosen_ = font;
    if (font) emit changed(*font);
}

}  // namespace quib
