/*
 * Registers application-wide shortcuts on the owner and answers them from a channel-window list
 * built anew at each key press, in the joined model's order, through the session's window list.
 * Stepping puts the status window first and wraps around; Alt+n indexes the channel windows only.
 * Because nothing is cached, windows opened or closed between presses are seen at once.
 */
#include "ui/app/WindowKeys.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>
#include <algorithm>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/session/MainSock.h"

namespace quib {

namespace {
// showNormal comes first so that a minimised or hidden window is back on screen before it is
// raised and focused.
void bringToFront(QWidget* window) {
    window->showNormal();
    window->raise();
    window->activateWindow();
}
}  // namespace

WindowKeys::WindowKeys(QWidget& owner, const JoinedChannelModel& joinedChannels,
                       std::function<MainSock*()> session, std::function<QWidget*()> statusWindow)
    : QObject(&owner),
      joinedChannels_(joinedChannels),
      session_(std::move(session)),
      statusWindow_(std::move(statusWindow)) {
    const auto key = [this, &owner](QKeySequence sequence, auto act) {
        auto* shortcut = new QShortcut(sequence, &owner);
        // The shortcut fires in whichever of the program's windows is active, not only the owner.
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, act);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Tab), [this] { step(+1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { step(+1); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), [this] { step(-1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Backtab), [this] { step(-1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { step(-1); });
    // Key_0 + n gives the digit keys, so Alt+1 asks for index 0.
    for (int n = 1; n <= 9; ++n)
        key(QKeySequence(Qt::ALT | Qt::Key(Qt::Key_0 + n)),
            [this, n] { showChannelWindow(n - 1); });
    // close() runs the active window's own close handling, as its close button would.
    key(QKeySequence(Qt::CTRL | Qt::Key_W), [] {
        if (QWidget* active = QApplication::activeWindow()) active->close();
    });
}

std::vector<QWidget*> WindowKeys::channelWindows() const {
    std::vector<QWidget*> windows;
    MainSock* session = session_();
    if (!session) return windows;
    // A channel with no window, or whose view is not a widget, is skipped, so indices count only
    // existing windows.
    for (int row = 0; row < joinedChannels_.count(); ++row)
        if (Channel* channel = session->Windows().findByName(joinedChannels_.at(row)))
            if (auto* window = dynamic_cast<QWidget*>(channel->view.get()))
                windows.push_back(window);
    return windows;
}

void WindowKeys::step(int direction) {
    std::vector<QWidget*> windows = channelWindows();
    if (QWidget* status = statusWindow_()) windows.insert(windows.begin(), status);
    if (windows.empty()) return;
    const auto at = std::find(windows.begin(), windows.end(), QApplication::activeWindow());
    const int count = int(windows.size());
    // From a window outside the round (the main window, a conversation): its first or last.
    const int from = at == windows.end() ? (direction > 0 ? -1 : 0) : int(at - windows.begin());
    // The double modulo keeps the index nonnegative: with 3 windows, from 0 and direction -1 gives
    // (-1 % 3 + 3) % 3 = 2.
    bringToFront(windows[size_t(((from + direction) % count + count) % count)]);
}

void WindowKeys::showChannelWindow(int index) {
    const std::vector<QWidget*> windows = channelWindows();
    // The status window is not counted here, so with three channel windows Alt+4 through Alt+9 do
    // nothing.
    if (index >= 0 && index < int(windows.size())) bringToFront(windows[size_t(index)]);
}

}  // namespace quib
