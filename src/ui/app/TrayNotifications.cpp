/*
 * Joins the tray icon, the desktop notification sender and the conversation windows' attention for
 * the main window, all as its children. Notifications go out over the session bus, falling back to
 * the icon's balloon. The attention's unread-mention signal sets the icon's mark.
 */
#include "ui/app/TrayNotifications.h"

#include <QDBusConnection>
#include <QWidget>

#include "ui/app/TrayIcon.h"
#include "ui/channel/WindowAttention.h"
#include "ui/platform/DBusNotificationSender.h"

namespace quib {

TrayNotifications::TrayNotifications(QWidget& window, JoinedChannelModel& joinedChannels,
                                     std::function<bool()> enabled)
    : QObject(&window), window_(window), icon_(new TrayIcon(&window)) {
    // Where the desktop has no notification service, the icon's balloon tells it.
    auto balloon = [this](const QString& title, const QString& body,
                          std::function<void()> clicked) {
        // Only one click action is kept, so a click on the balloon runs the callback of the
        // balloon shown last.
        balloonClicked_ = std::move(clicked);
        icon_->showMessage(title, body);
    };
    connect(icon_, &QSystemTrayIcon::messageClicked, this, [this] {
        if (balloonClicked_) balloonClicked_();
    });
    sender_ = new DBusNotificationSender(QDBusConnection::sessionBus(), std::move(balloon), this);
    attention_ = new WindowAttention(*sender_, &joinedChannels, this);
    attention_->setEnabled(std::move(enabled));
    attention_->setMainWindow(&window);
    connect(attention_, &WindowAttention::unreadMentionChanged, icon_, &TrayIcon::setUnreadMark);
}

void TrayNotifications::sendWindowToTray() {
    const bool area = TrayIcon::areaAvailable();
    // The icon is shown first, then checked: if it did not become visible, hiding would leave no
    // way back, so the window is only minimised.
    if (area) icon_->show();
    if (area && icon_->isVisible())
        window_.hide();
    else
        window_.showMinimized();
}

void TrayNotifications::tellKeptRunning(std::function<void()> restore) {
    // Nothing is sent while the window is still visible, and it is sent at most once per object,
    // however often the window is closed.
    if (window_.isVisible() || toldKeptRunning_) return;
    toldKeptRunning_ = true;
    sender_->show(QStringLiteral("Quib"),
                  QStringLiteral("Quib은 트레이에서 계속 실행됩니다. 끝내려면 트레이 "
                                 "아이콘의 메뉴에서 \"프로그램 끝내기(X)\"를 "
                                 "고르세요."),
                  std::move(restore));
}

}  // namespace quib
