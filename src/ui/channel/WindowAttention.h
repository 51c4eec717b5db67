#pragma once
// How the conversation windows get the user's eye when they are not the one in front: a line
// that names us, or a private message, goes to the desktop's notifications (which raise the
// window when clicked) and keeps the tray icon marked until the window is looked at; a channel
// with new talk counts it in the joined-channel list.  The rules are NotificationPolicy's; the
// main window's tray and notifications own one of these, and every channel and private window
// is made with it.
#include <QObject>
#include <QPointer>
#include <functional>
#include <string_view>

#include "core/channel/NotificationPolicy.h"
#include "core/irc/ChatMessage.h"

class QWidget;

namespace quib {

class JoinedChannelModel;
class NotificationSender;

class WindowAttention : public QObject {
    Q_OBJECT
public:
    WindowAttention(NotificationSender& sender, JoinedChannelModel* joinedChannels,
                    QObject* parent = nullptr);

    // Read at every line (the setting may change while windows are open); none: always on.
    void setEnabled(std::function<bool()> enabled) { enabled_ = std::move(enabled); }
    // Asks for attention instead of a window that is not on the screen at all.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    // The window's taskbar entry asks for the user's attention; a closed (hidden) window has
    // none, and the main window, whose list marks the channel, asks instead.
    void askForAttention(QWidget& window);

    // A message has been added to a window as the display line; `raise` brings the window to
    // the front (a click on the notification).
    void channelLine(QWidget& window, std::string_view channel, const ChatMessage& message,
                     std::string_view displayLine, bool windowActive,
                     std::function<void()> raise);
    void privateLine(QWidget& window, std::string_view nick, const ChatMessage& message,
                     std::string_view displayLine, bool windowActive,
                     std::function<void()> raise);
    // The window became the active one ("" for a private window).
    void windowSeen(QWidget& window, std::string_view channel);
    void windowGone(QWidget& window);
    bool hasUnreadMention() const { return policy_.hasUnreadMention(); }

signals:
    void unreadMentionChanged(bool any);
    void attentionAsked(QWidget* asking);

private:
    void arrived(QWidget& shownIn, const NotificationPolicy::Arrival& arrival,
                 std::function<void()> raise);

    NotificationSender& sender_;
    JoinedChannelModel* joinedChannels_;
    QPointer<QWidget> mainWindow_;
    std::function<bool()> enabled_;
    NotificationPolicy policy_;
};

}  // namespace quib
