/*
 * Sends desktop notifications over D-Bus, first learning once whether the service reads bodies as
 * markup. show sends at once, queues the notice while the GetCapabilities call is pending, or
 * hands it to the fallback when the bus is down; capabilitiesKnown then sends the queue or hands
 * it to the fallback. Each Notify reply yields an id that maps to the click callback, which
 * onActionInvoked runs once and onNotificationClosed discards. A failed call resets markup_, so
 * the next notice asks again.
 */
#include "ui/platform/DBusNotificationSender.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace quib {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kCallTimeoutMs = 5000;
// Notifications the user never clicked nor closed are forgotten after this many.
constexpr size_t kClickableKept = 32;

}  // namespace

DBusNotificationSender::DBusNotificationSender(const QDBusConnection& bus, Fallback fallback,
                                               QObject* parent)
    : QObject(parent), bus_(bus), fallback_(std::move(fallback)) {
    // With no bus connection, no signals are connected and show goes straight to the fallback.
    if (!bus_.isConnected()) return;
    // From whichever connection owns the service now: its ids are the ones we keep.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onNotificationClosed(uint, uint)));
}

void DBusNotificationSender::show(const QString& title, const QString& body,
                                  std::function<void()> clicked) {
    Waiting notice{title, body, std::move(clicked)};
    if (!bus_.isConnected()) {
        if (fallback_) fallback_(notice.title, notice.body, std::move(notice.clicked));
        return;
    }
    if (markup_ == Markup::Escaped || markup_ == Markup::Plain) {
        send(std::move(notice));
        return;
    }
    waiting_.push_back(std::move(notice));
    // While Asking, further notices only join the queue behind the call already pending.
    if (markup_ == Markup::Unknown) askCapabilities();
}

void DBusNotificationSender::askCapabilities() {
    markup_ = Markup::Asking;
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                // deleteLater rather than delete, because the watcher is still emitting finished.
                finished->deleteLater();
                const QDBusPendingReply<QStringList> reply = *finished;
                capabilitiesKnown(!reply.isError(),
                                  reply.isError() ? QStringList() : reply.value());
            });
}

void DBusNotificationSender::capabilitiesKnown(bool answered, const QStringList& capabilities) {
    std::vector<Waiting> waiting;
    // The swap leaves waiting_ empty before any notice is sent or handed to the fallback.
    waiting.swap(waiting_);
    if (!answered) {
        // No service now; one may start later, so the next notification asks again.
        markup_ = Markup::Unknown;
        for (Waiting& notice : waiting)
            if (fallback_) fallback_(notice.title, notice.body, std::move(notice.clicked));
        return;
    }
    markup_ =
        capabilities.contains(QStringLiteral("body-markup")) ? Markup::Escaped : Markup::Plain;
    for (Waiting& notice : waiting) send(std::move(notice));
}

void DBusNotificationSender::send(Waiting notice) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QString body = markup_ == Markup::Escaped ? notice.body.toHtmlEscaped() : notice.body;
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quib"));
    hints.insert(QStringLiteral("category"), QStringLiteral("im.received"));
    // The Notify arguments in order: app name, replaces-id 0 (a new notification), icon, summary,
    // body, actions as id/label pairs, hints, and an expiry of -1 that leaves the timeout to the
    // server.
    call << QStringLiteral("Quib") << uint(0) << QStringLiteral("quib") << notice.title << body
         << QStringList{QStringLiteral("default"), QStringLiteral("열기")} << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice = std::move(notice)](QDBusPendingCallWatcher* finished) mutable {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    // A failed Notify sends this notice to the fallback unescaped and makes the
                    // next show ask for capabilities again.
                    markup_ = Markup::Unknown;
                    if (fallback_) fallback_(notice.title, notice.body, std::move(notice.clicked));
                    return;
                }
                // Once 32 are kept, the entry with the smallest id is dropped to make room.
                if (clickable_.size() >= kClickableKept) clickable_.erase(clickable_.begin());
                clickable_[reply.value()] = std::move(notice.clicked);
            });
}

void DBusNotificationSender::onActionInvoked(uint id, const QString& action) {
    // Only "default", the one action Notify offered, runs the callback.
    if (action != QStringLiteral("default")) return;
    const auto found = clickable_.find(id);
    if (found == clickable_.end()) return;
    // The callback is moved out and its entry erased before it runs, so a click runs it once.
    const std::function<void()> clicked = std::move(found->second);
    clickable_.erase(found);
    if (clicked) clicked();
}

void DBusNotificationSender::onNotificationClosed(uint id, uint) {
    // The close reason is ignored: a closed notification of any kind can no longer be clicked.
    clickable_.erase(id);
}

}  // namespace quib
