#pragma once
// Helpers for the parts of a channel window: its coloured panels and the buttons squeezed into
// the design's small panels.
#include <QColor>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include "ui/platform/Controls.h"

namespace quib {

inline void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The button takes the room it is given.
inline QPushButton* squeezedButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = makeButton(parent, QString::fromLatin1(name), caption);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    button->setMinimumSize(10, 10);
    return button;
}

}  // namespace quib
