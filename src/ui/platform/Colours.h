#pragma once
// Colours that read on whatever palette the desktop gives: the windows keep their designed
// fills (white panels, a blue topic bar) on a dark desktop too, so the text drawn on them must
// not take the palette's light text colour.
#include <QColor>
#include <initializer_list>

class QWidget;

namespace quib {

// The contrast ratio of two colours as the web's accessibility guidelines define it: 1 (the
// same luminance) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// The first wish that reads on the background (a ratio of at least 4.5), else black or white,
// whichever reads better.
QColor readableOn(const QColor& background, std::initializer_list<QColor> wishes);

// Gives the widget's text (a label's) the first wish that reads on its window colour, else black
// or white.
void setTextColour(QWidget* widget, std::initializer_list<QColor> wishes);

// Fills the widget's background with the colour and gives its text (labels, check boxes) the
// palette's text colour where that reads on it, else black or white.
void fillBackground(QWidget* widget, const QColor& colour);

}  // namespace quib
