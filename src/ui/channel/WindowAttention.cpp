/*
 * Feeds each line shown in a channel or private window to a NotificationPolicy. The policy decides
 * whether a desktop notice goes out and tracks unread mentions per window. channelLine and
 * privateLine each build an Arrival and share arrived, while windowSeen and windowGone clear the
 * policy's state for a window. Each of these compares hasUnreadMention before and after and emits
 * unreadMentionChanged only when the value changed.
 */
#include "ui/channel/WindowAttention.h"

#include <QApplication>
#include <QWidget>

#include "core/channel/JoinedChannelModel.h"
#include "core/platform/NotificationSender.h"

namespace quib {

WindowAttention::WindowAttention(NotificationSender& sender, JoinedChannelModel* joinedChannels,
                                 QObject* parent)
    : QObject(parent), sender_(sender), joinedChannels_(joinedChannels) {}

void WindowAttention::channelLine(QWidget& window, std::string_view channel,
                                  const ChatMessage& message, std::string_view displayLine,
                                  bool windowActive, std::function<void()> raise) {
    // Joins, parts and the like do not make a channel unread; what people say does.
    if (!windowActive && joinedChannels_ && message.isOthersTalk())
        joinedChannels_->addUnread(channel);
    arrived(window,
            {&window, NotificationPolicy::Source::Channel, channel, displayLine, message.mention,
             windowActive, message.isOthersTalk()},
            std::move(raise));
}

void WindowAttention::privateLine(QWidget& window, std::string_view nick,
                                  const ChatMessage& message, std::string_view displayLine,
                                  bool windowActive, std::function<void()> raise) {
    arrived(window,
            {&window, NotificationPolicy::Source::Private, nick, displayLine, message.mention,
             windowActive, message.isOthersTalk()},
            std::move(raise));
}

void WindowAttention::arrived(QWidget& shownIn, const NotificationPolicy::Arrival& arrival,
                              std::function<void()> raise) {
    const bool before = policy_.hasUnreadMention();
    // The setting is read at each line, and without a callback notices stay enabled.
    policy_.setEnabled(!enabled_ || enabled_());
    const std::optional<NotificationPolicy::Notice> notice = policy_.lineArrived(arrival);
    if (notice) {
        // The window may be gone by the time the user clicks.
        QPointer<QWidget> window(&shownIn);
        // The notice's click raises the window only while the widget still exists and a raise
        // callback was given.
        sender_.show(notice->title, notice->body, [window, raise = std::move(raise)] {
            if (window && raise) raise();
        });
    }
    // After a change, the new value is the opposite of before, so !before is emitted.
    if (policy_.hasUnreadMention() != before) emit unreadMentionChanged(!before);
}

void WindowAttention::askForAttention(QWidget& window) {
    // A visible window asks for itself. A hidden one passes the request to the main window, unless
    // no main window is set or it has been destroyed; then the window itself is used.
    QWidget* asking = window.isVisible() || !mainWindow_ ? &window : mainWindow_.data();
    QApplication::alert(asking);
    emit attentionAsked(asking);
}

void WindowAttention::windowSeen(QWidget& window, std::string_view channel) {
    // A private window passes "", which leaves the joined-channel unread marks untouched.
    if (joinedChannels_ && !channel.empty()) joinedChannels_->clearUnread(channel);
    const bool before = policy_.hasUnreadMention();
    policy_.windowSeen(&window);
    // A change caused by seeing a window is always reported as false.
    if (policy_.hasUnreadMention() != before) emit unreadMentionChanged(false);
}

void WindowAttention::windowGone(QWidget& window) {
    const bool before = policy_.hasUnreadMention();
    policy_.windowGone(&window);
    if (policy_.hasUnreadMention() != before) emit unreadMentionChanged(false);
}

}  // namespace quib
