#pragma once
// The desktop's notifications: a title and a line of text shown beside whatever the user is
// doing, and what happens when the user clicks one.  The widget side (the desktop's
// notification service, or the tray icon's balloon) implements it; tests record it.
#include <QString>
#include <functional>

namespace quib {

class NotificationSender {
public:
    virtual ~NotificationSender() = default;
    // `clicked` runs on the window thread when the user clicks the notification.
    virtual void show(const QString& title, const QString& body, std::function<void()> clicked) = 0;
};

}  // namespace quib
