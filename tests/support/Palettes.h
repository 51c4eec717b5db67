#pragma once
// A dark desktop for widget tests: the application palette a dark theme gives, for the
// lifetime of the object, and the texts of a window that do not read on what is behind them.
#include <QPalette>
#include <QStringList>

class QWidget;

namespace quib::test {

// Light text on dark grey, as the dark themes of the desktops have it.
QPalette darkPalette();

class ScopedAppPalette {
public:
    explicit ScopedAppPalette(const QPalette& palette);
    ~ScopedAppPalette();
    ScopedAppPalette(const ScopedAppPalette&) = delete;
    ScopedAppPalette& operator=(const ScopedAppPalette&) = delete;

private:
    QPalette old_;
};

// Every enabled label, check box, radio button and line edit shown in the window whose text
// colour has a contrast ratio below 3 with the colour painted behind it (the nearest filled
// background up the parents), as "objectName \"text\" ratio".
QStringList unreadableTexts(const QWidget& window);

}  // namespace quib::test
