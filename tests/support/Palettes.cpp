/*
 * Provides a dark application palette for widget tests, a guard object that swaps the application
 * palette and restores it, and a contrast check over a window's visible texts. The check walks
 * every child widget and pairs its text colour with the colour it is painted on: either the
 * widget's own face, or the nearest filled background up its parents. Any pair below a 3:1
 * contrast ratio is reported.
 */
#include "support/Palettes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "ui/platform/Colours.h"

namespace quib::test {

// Only the Active and Inactive groups are set; the Disabled group keeps what QPalette derives from
// the window colour, and unreadableTexts skips disabled widgets anyway.
QPalette darkPalette() {
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    QPalette palette(window);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, window);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, window);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, QColor(94, 165, 255));
        palette.setColor(group, QPalette::ToolTipBase, base);
        palette.setColor(group, QPalette::ToolTipText, text);
    }
    return palette;
}

// The palette in force at construction is kept and put back by the destructor, so nested guards
// unwind in reverse order.
ScopedAppPalette::ScopedAppPalette(const QPalette& palette) : old_(QApplication::palette()) {
    QApplication::setPalette(palette);
}

ScopedAppPalette::~ScopedAppPalette() {
    QApplication::setPalette(old_);
}

namespace {

// Returns the background of the first widget up the chain that fills its background or is a
// window, since that is what shows through a transparent widget.
QColor paintedBehind(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(QPalette::Active, w->backgroundRole());
    return widget->palette().color(QPalette::Active, QPalette::Window);
}

void check(const QWidget* widget, const QString& text, QPalette::ColorRole textRole,
           QPalette::ColorRole behindRole, bool ownBackground, QStringList& bad) {
    // Blank or whitespace-only text cannot be unreadable and is skipped.
    if (text.trimmed().isEmpty()) return;
    const QColor ink = widget->palette().color(QPalette::Active, textRole);
    const QColor behind = ownBackground ? widget->palette().color(QPalette::Active, behindRole)
                                        : paintedBehind(widget);
    const double ratio = contrastRatio(ink, behind);
    // Entries read as objectName, quoted text, ink and background colour names, and the ratio to
    // two decimals.
    if (ratio < 3.0)
        bad << QStringLiteral("%1 \"%2\" %3 on %4 (%5)")
                   .arg(widget->objectName(), text, ink.name(), behind.name())
                   .arg(ratio, 0, 'f', 2);
}

}  // namespace

QStringList unreadableTexts(const QWidget& window) {
    QStringList bad;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Widgets hidden relative to this window, or disabled, are left out.
        if (!widget->isVisibleTo(&window) || !widget->isEnabled()) continue;
        if (auto* label = qobject_cast<const QLabel*>(widget)) {
            // A label showing a pixmap paints no text, so it is not checked.
            if (label->pixmap().isNull())
                check(label, label->text(), label->foregroundRole(), QPalette::Window, false, bad);
        } else if (auto* box = qobject_cast<const QAbstractButton*>(widget)) {
            // A push button paints its own face; check and radio boxes draw on what is behind.
            const bool face = box->inherits("QPushButton") || box->inherits("QToolButton");
            // Push and tool buttons compare ButtonText with their own Button colour; check and
            // radio boxes compare their foreground role with the painted background.
            check(box, box->text(), face ? QPalette::ButtonText : box->foregroundRole(),
                  QPalette::Button, face, bad);
        } else if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            // A line edit always draws its text on its own Base colour.
            check(edit, edit->text(), QPalette::Text, QPalette::Base, true, bad);
        }
    }
    return bad;
}

}  // namespace quib::test
