#pragma once
// Controls built the same way in every window: named after their place in the layout (the
// objectName a test or a widget inspector finds) and never a default button, so Enter in a text
// box does not press a button by surprise.
#include <QPushButton>
#include <QString>

namespace quib {

inline QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace quib
