#pragma once
// A desktop notification service for tests: a dbus-daemon of the test's own (a private session
// bus, ended with the fixture) and, on it, an object that owns org.freedesktop.Notifications,
// records every Notify call and can say that the user clicked one.
#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>
#include <vector>

namespace quib::test {

// A session bus of the test's own (`dbus-daemon --nofork --print-address`, with a configuration
// that knows no services to start: a notification daemon installed on the machine never answers
// in its place).  The bus lives as long as this object.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool running() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A connection of its own to the bus, under a name unique in the process.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
};

class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id;
    };
    // capabilities: what GetCapabilities answers ("body-markup" makes the body markup).
    FakeNotificationService(const PrivateSessionBus& bus, QStringList capabilities);
    ~FakeNotificationService() override;

    bool registered() const { return registered_; }
    const std::vector<Call>& calls() const { return calls_; }
    // The user clicked notification `id` (action "default"), or chose another action.
    void click(uint id, const QString& action = QStringLiteral("default"));

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);

signals:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection connection_;
    QStringList capabilities_;
    std::vector<Call> calls_;
    bool registered_ = false;
    uint nextId_ = 1;
};

}  // namespace quib::test
