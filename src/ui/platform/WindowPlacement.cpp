#include "ui/platform/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quib::placement {

namespace {

// The frame around the client area.  Before the first show the window system has not told it;
// a title bar and thin borders are assumed, so the estimate errs on the side of staying inside.
QMargins frameMargins(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    if (window.testAttribute(Qt::WA_WState_Created) && frame != inner)
        return {inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    return {4, 30, 4, 4};
}

QRect availableArea(const QWidget& window) {
    QScreen* screen = window.isVisible() && window.screen() ? window.screen() : screenInUse();
    return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

QRect keptInside(const QRect& frame, const QRect& area) {
    if (!area.isValid()) return frame;
    QRect kept(frame.topLeft(), frame.size().boundedTo(area.size()));
    kept.moveLeft(std::clamp(kept.left(), area.left(), area.right() - kept.width() + 1));
    kept.moveTop(std::clamp(kept.top(), area.top(), area.bottom() - kept.height() + 1));
    return kept;
}

QScreen* screenInUse() {
    if (const QWidget* active = QApplication::activeWindow())
        if (active->screen()) return active->screen();
    return QGuiApplication::primaryScreen();
}

void keepOnScreen(QWidget& window) {
    const QRect area = availableArea(window);
    if (!area.isValid()) return;
    const QMargins margins = frameMargins(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    const QRect kept = keptInside(frame, area);
    if (kept == frame) return;
    const QRect inner = kept.marginsRemoved(margins);
    // A minimum size larger than the screen would undo the shrinking.
    window.setMinimumSize(window.minimumSize().boundedTo(inner.size()));
    window.setGeometry(inner);
}

void cascade(QWidget& window) {
    const QRect area = availableArea(window);
    if (!area.isValid()) return;
    const QMargins margins = frameMargins(window);
    QPoint frameTopLeft = area.topLeft() + QPoint(kCascadeStep, kCascadeStep);
    const QWidget* last = nullptr;
    // The furthest down the cascade: the list of windows comes in no particular order.
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !other->isVisible() || other->objectName() != window.objectName())
            continue;
        const QPoint at = other->frameGeometry().topLeft();
        if (!last || at.x() + at.y() > last->frameGeometry().x() + last->frameGeometry().y())
            last = other;
    }
    if (last) frameTopLeft = last->frameGeometry().topLeft() + QPoint(kCascadeStep, kCascadeStep);
    QRect frame(frameTopLeft, window.size().grownBy(margins));
    if (frame.right() > area.right() || frame.bottom() > area.bottom())
        frame.moveTopLeft(area.topLeft());
    const QRect kept = keptInside(frame, area);
    window.setMinimumSize(window.minimumSize().boundedTo(kept.marginsRemoved(margins).size()));
    window.setGeometry(kept.marginsRemoved(margins));
}

}  // namespace quib::placement
