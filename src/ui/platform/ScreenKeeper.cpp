#include "ui/platform/ScreenKeeper.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include "ui/platform/WindowPlacement.h"

namespace quib {

namespace {
// Set on a window once it has been kept on the screen: later shows (out of the tray, a hidden
// channel window shown again) leave it where the user put it.
constexpr char kKept[] = "quibKeptOnScreen";

bool isPlacedWindow(const QWidget& widget) {
    if (!widget.isWindow()) return false;
    switch (widget.windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
            return true;
        default:  // menus, tool tips, pop-ups and the like place themselves
            return false;
    }
}
}  // namespace

ScreenKeeper::ScreenKeeper(QWidget& mainWindow) : QObject(&mainWindow), main_(mainWindow) {
    qApp->installEventFilter(this);
}

ScreenKeeper::~ScreenKeeper() {
    qApp->removeEventFilter(this);
}

bool ScreenKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (window == &main_ || !isPlacedWindow(*window) || window->property(kKept).toBool())
        return false;
    window->setProperty(kKept, true);
    keep(*window);
    return false;
}

void ScreenKeeper::keep(QWidget& window) const {
    QScreen* screen = main_.isVisible() && main_.screen() ? main_.screen() : nullptr;
    if (!screen) screen = placement::screenInUse();
    if (screen) placement::keepInside(window, screen->availableGeometry());
}

}  // namespace quib
