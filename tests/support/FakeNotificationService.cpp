/*
 * Runs a dbus-daemon of the test's own from a generated configuration and puts a recording
 * org.freedesktop.Notifications object on it. PrivateSessionBus writes the configuration into its
 * temporary folder, starts the daemon and reads back its address; FakeNotificationService then
 * connects to that address under a fixed connection name. Notify calls arrive through the exported
 * slots and are kept in calls_, while click and CloseNotification answer through the exported
 * signals.
 */
#include "support/FakeNotificationService.h"

#include <QDBusConnectionInterface>
#include <QFile>
#include <csignal>
#include <sys/prctl.h>

namespace quib::test {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
}  // namespace

PrivateSessionBus::PrivateSessionBus() {
    const QString config = folder_.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    // Without a valid folder or a writable file nothing is started and address_ stays empty, so
    // running() reports false.
    if (!folder_.isValid() || !file.open(QIODevice::WriteOnly)) return;
    // The policy allows sending to, owning and eavesdropping on any name, and the configuration
    // lists no service folders, so nothing is started on demand; the bus listens on a socket in
    // the temporary folder.
    file.write(
        QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                       "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                       "busconfig.dtd\">\n<busconfig>\n  <type>session</type>\n"
                       "  <listen>unix:dir=%1</listen>\n  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
                       "  </policy>\n</busconfig>\n")
            .arg(folder_.path())
            .toUtf8());
    file.close();
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // --print-address=1 makes the daemon print its address on its standard output, and --nofork
    // keeps it the very child that QProcess watches.
    daemon_.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
    // Separate channels keep the daemon's error output out of the stream the address is read from.
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // A test that crashes or is killed on its time-out takes its bus with it.
    daemon_.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    daemon_.start();
    if (!daemon_.waitForStarted(5000)) return;
    // The address is the first line the daemon prints.
    QByteArray printed;
    while (!printed.contains('\n') && daemon_.waitForReadyRead(5000)) printed += daemon_.readAll();
    // Everything before the first newline, trimmed, is the address.
    address_ = QString::fromUtf8(printed.left(printed.indexOf('\n'))).trimmed();
}

PrivateSessionBus::~PrivateSessionBus() {
    // A daemon that never started, or has already exited, needs no stopping.
    if (daemon_.state() == QProcess::NotRunning) return;
    // SIGTERM comes first, with 3 seconds to exit; only then SIGKILL, with another 3 seconds to
    // reap it.
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) {
        daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const {
    // The name is the key Qt keeps the connection under, so two live connections need two
    // different names.
    return QDBusConnection::connectToBus(address_, name);
}

FakeNotificationService::FakeNotificationService(const PrivateSessionBus& bus,
                                                 QStringList capabilities)
    : connection_(bus.connect(QStringLiteral("fake-notification-service"))),
      capabilities_(std::move(capabilities)) {
    // Each step runs only if the one before succeeded. The exported slots become the service's
    // methods and the exported signals its D-Bus signals. The well-known name is claimed last,
    // once the object can answer.
    registered_ =
        connection_.isConnected() &&
        connection_.registerObject(
            kPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        connection_.registerService(kService);
}

FakeNotificationService::~FakeNotificationService() {
    connection_.unregisterService(kService);
    connection_.unregisterObject(kPath);
    // The connection is closed only when the bus's list holds the last reference to it; the
    // last reference dropped anywhere else ends the process in libdbus.
    const QString name = connection_.name();
    // The name is read first because the member is overwritten here, which drops its reference
    // before the disconnect.
    connection_ = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
}

void FakeNotificationService::click(uint id, const QString& action) {
    // The signal is exported, so clients listening on the bus receive it as the interface's
    // ActionInvoked.
    emit ActionInvoked(id, action);
}

QStringList FakeNotificationService::GetCapabilities() {
    return capabilities_;
}

// The replaced id, icon and time-out are ignored. Each call, replacing or not, is recorded with a
// fresh id: 1 for the first, 2 for the second, and so on.
uint FakeNotificationService::Notify(const QString& appName, uint, const QString&,
                                     const QString& summary, const QString& body,
                                     const QStringList& actions, const QVariantMap& hints, int) {
    calls_.push_back(Call{appName, summary, body, actions, hints, nextId_});
    return nextId_++;
}

void FakeNotificationService::CloseNotification(uint id) {
    // Reason 3 is the one the freedesktop notification interface gives for a close asked for
    // through CloseNotification. The id is not checked against calls_.
    emit NotificationClosed(id, 3);
}

}  // namespace quib::test
