#pragma once
// Where a window opens: whole on the screen the user works on, and new windows of one kind
// stepped down and right from the last one instead of piled on one spot.
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace quib::placement {

// The step between two cascaded windows.
constexpr int kCascadeStep = 28;

// The frame rectangle of `frame` moved (and shrunk when it is larger) to lie wholly in `area`.
QRect keptInside(const QRect& frame, const QRect& area);

// The screen a new window belongs on: the one of the active window, else the primary one.
QScreen* screenInUse();

// Moves and shrinks the window (its frame counted) so it lies wholly in the available area of
// its screen.  Works on a hidden window too, from its intended geometry.
void keepOnScreen(QWidget& window);
// The same for a given area (a screen's available geometry).
void keepInside(QWidget& window, const QRect& area);

// A stored place the user chose is kept as long as the title bar stays on the screen: the window
// is moved only as far as it takes to bring its top left corner (and a little room right of it)
// back inside.
void keepReachable(QWidget& window);

// Places a window that has not been shown yet: one step below and right of the visible window
// with the same objectName furthest down the cascade, starting again at the top left of the
// screen's available area when the step would leave it; then keeps it whole on that screen.
void cascade(QWidget& window);

}  // namespace quib::placement
