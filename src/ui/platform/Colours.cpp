/*
 * Computes relative luminance and contrast ratios, and uses them to pick text colours that stay
 * readable on a background, trying the caller's wishes in order before falling back to black or
 * white.
 */
#include "ui/platform/Colours.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace quib {

namespace {

constexpr double kReadable = 4.5;

double linear(double channel) {
    // Converts an sRGB channel in 0..1 to linear light; at or below 0.04045 the curve is a
    // straight line.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The 0.05 on both sides keeps the ratio finite for black: white on black gives 1.05 / 0.05 =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableOn(const QColor& background, std::initializer_list<QColor> wishes) {
    for (const QColor& wish : wishes)
        if (wish.isValid() && contrastRatio(wish, background) >= kReadable) return wish;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // A tie goes to black.
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

void setTextColour(QWidget* widget, std::initializer_list<QColor> wishes) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, readableOn(palette.color(QPalette::Window), wishes));
    widget->setPalette(palette);
}

void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    // Only the Active and Inactive groups get a checked text colour; Disabled keeps the palette's.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText,
                         readableOn(colour, {palette.color(group, QPalette::WindowText)}));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace quib
