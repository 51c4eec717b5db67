#pragma once
// Helpers for the parts of a channel window: its coloured panels (fillBackground) and the
// buttons squeezed into the design's small panels.
#include <QPushButton>
#include <QWidget>

#include "ui/platform/Colours.h"
#include "ui/platform/Controls.h"

namespace quib {

// The button takes the room it is given.
inline QPushButton* squeezedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = makeButton(parent, QString::fromLatin1(name), caption);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    button->setMinimumSize(10, 10);
    return button;
}

}  // namespace quib
