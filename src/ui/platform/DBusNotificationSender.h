#pragma once
// Notifications through the desktop's notification service (org.freedesktop.Notifications on
// the session bus).  Where no service answers, each notification goes to the fallback (the
// tray icon's balloon).  A click on a notification ("default" action) runs its `clicked`.
#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <map>
#include <vector>

#include "core/platform/NotificationSender.h"

namespace quib {

class DBusNotificationSender : public QObject, public NotificationSender {
    Q_OBJECT
public:
    using Fallback = std::function<void(const QString& title, const QString& body,
                                        std::function<void()> clicked)>;
    DBusNotificationSender(const QDBusConnection& bus, Fallback fallback,
                           QObject* parent = nullptr);

    void show(const QString& title, const QString& body, std::function<void()> clicked) override;

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Waiting {
        QString title;
        QString body;
        std::function<void()> clicked;
    };
    void askCapabilities();
    void capabilitiesKnown(bool answered, const QStringList& capabilities);
    void send(Waiting notice);

    QDBusConnection bus_;
    Fallback fallback_;
    enum class Markup { Unknown, Asking, Escaped, Plain };
    // Some services read the body as markup: a "<nick>" would vanish unless escaped.
    Markup markup_ = Markup::Unknown;
    std::vector<Waiting> waiting_;  // until the service has told its capabilities
    // Shown notifications that can still be clicked, by the service's id.
    std::map<uint, std::function<void()>> clickable_;
};

}  // namespace quib
