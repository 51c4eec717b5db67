#include "ui/platform/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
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
    keepInside(window, availableArea(window));
}

void keepInside(QWidget& window, const QRect& area) {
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

void keepReachable(QWidget& window) {
    const QRect area = availableArea(window);
    if (!area.isValid()) return;
    const QMargins margins = frameMargins(window);
    const QRect frame = window.geometry().marginsAdded(margins);
    constexpr int kGrip = 120;  // of the title bar that must stay on the screen
    QPoint at = frame.topLeft();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - kGrip)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - margins.top())));
    if (at != frame.topLeft()) window.move(at);
}

void cascade(QWidget& window) {
    const QRect area = availableArea(window);
    if (!area.isValid()) return;
    const QMargins margins = frameMargins(window);
    const QPoint step(kCascadeStep, kCascadeStep);
    // The furthest down the cascade: the list of windows comes in no particular order.  Only
    // windows shown have a native window; going through those, and not through every widget
    // as QApplication::topLevelWidgets() does, keeps the hundredth channel window as quick to
    // place as the first.
    const QWidget* last = nullptr;
    for (const QWindow* shown : QGuiApplication::topLevelWindows()) {
        if (!shown->handle() || !shown->isVisible()) continue;
        const QWidget* other = QWidget::find(shown->winId());
        if (!other || other == &window || !other->isVisible() ||
            other->objectName() != window.objectName())
            continue;
        const QPoint at = other->geometry().topLeft();
        if (!last || at.x() + at.y() > last->geometry().x() + last->geometry().y()) last = other;
    }
    // Client areas step by the same amount, whatever frames the window system draws.
    QRect inner(last ? last->geometry().topLeft() + step
                     : area.topLeft() + QPoint(margins.left(), margins.top()) + step,
                window.size());
    if (!area.contains(inner.marginsAdded(margins)))
        inner.moveTopLeft(area.topLeft() + QPoint(margins.left(), margins.top()));
    const QRect kept = keptInside(inner.marginsAdded(margins), area);
    window.setMinimumSize(window.minimumSize().boundedTo(kept.marginsRemoved(margins).size()));
    window.setGeometry(kept.marginsRemoved(margins));
}

}  // namespace quib::placement
