#pragma once
// The main window's presence on the desktop beside the window itself: its icon in the
// notification area, the desktop's notifications (the icon's balloon where no notification
// service answers), and the attention of the conversation windows, which notifies through them
// and marks the icon while something waits unread.  The icon's commands are the window's to
// connect.
#include <QObject>
#include <functional>

class QWidget;

namespace quib {

class DBusNotificationSender;
class JoinedChannelModel;
class TrayIcon;
class WindowAttention;

class TrayNotifications : public QObject {
    Q_OBJECT
public:
    // For the main window, as its child.  Notifications reach the desktop while `enabled` says
    // so; the unread marks are kept either way.
    TrayNotifications(QWidget& window, JoinedChannelModel& joinedChannels,
                      std::function<bool()> enabled);

    TrayIcon& icon() const { return *icon_; }
    WindowAttention& attention() const { return *attention_; }

    // The window goes to the tray.  Without a notification area it could never be brought
    // back, so it is minimised instead; with one, the icon is there before the window goes (it
    // may have appeared after the start).
    void sendWindowToTray();
    // Once a run, for a window the user closed: a notification says where the program went and
    // how to end it; a click on it runs `restore`.
    void tellKeptRunning(std::function<void()> restore);

private:
    QWidget& window_;
    TrayIcon* icon_ = nullptr;
    DBusNotificationSender* sender_ = nullptr;
    WindowAttention* attention_ = nullptr;
    std::function<void()> balloonClicked_;  // the balloon last shown
    bool toldKeptRunning_ = false;
};

}  // namespace quib
