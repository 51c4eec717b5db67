#include "Ngircd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QFile>
#include <QTest>

namespace quib::test {

namespace {

constexpr const char* kProgram = "/usr/sbin/ngircd";

// A port nobody listens on now: bind to port 0 and ask which one the system chose.
uint16_t freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
        port = ntohs(sa.sin_port);
    ::close(fd);
    return port;
}

bool accepts(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

Ngircd::Ngircd() : Ngircd(Options{}) {}

Ngircd::Ngircd(Options options) {
    if (!dir_.isValid() || !writeConfig(options)) return;
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start(kProgram, {"-n", "-f", dir_.filePath("ngircd.conf")});
    if (!process_.waitForStarted(5000)) return;
    running_ = waitUntilAccepting(10000);
}

Ngircd::~Ngircd() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();  // SIGTERM to the server's own PID
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool Ngircd::writeConfig(const Options& options) {
    port_ = freeLoopbackPort();
    if (port_ == 0) return false;
    // The server name needs a dot.  No PAM, ident or DNS lookups, no penalty delays, and any
    // number of connections from 127.0.0.1, so that tests run fast and offline.
    QByteArray config = QStringLiteral(
                            "[Global]\n"
                            "Name = %1\n"
                            "Info = Quib test server\n"
                            "AdminInfo1 = Quib tests\n"
                            "AdminInfo2 = loopback\n"
                            "AdminEMail = tests@irc.test.local\n"
                            "Listen = 127.0.0.1\n"
                            "Ports = %2\n"
                            "MotdPhrase = Quib test server\n"
                            "Network = %7\n"
                            "[Limits]\n"
                            "PingTimeout = %3\n"
                            "PongTimeout = %4\n"
                            "MaxPenaltyTime = 0\n"
                            "MaxConnectionsIP = 0\n"
                            "[Options]\n"
                            "PAM = no\n"
                            "Ident = no\n"
                            "DNS = no\n"
                            "OperCanUseMode = %8\n"
                            "[Operator]\n"
                            "Name = %5\n"
                            "Password = %6\n")
                            .arg(QLatin1String(kServerName))
                            .arg(port_)
                            .arg(options.pingTimeout)
                            .arg(options.pongTimeout)
                            .arg(QLatin1String(kOperName), QLatin1String(kOperPassword))
                            .arg(QLatin1String(options.network))
                            .arg(QLatin1String(options.operCanUseMode ? "yes" : "no"))
                            .toUtf8();
    QFile file(dir_.filePath("ngircd.conf"));
    return file.open(QIODevice::WriteOnly) && file.write(config) == config.size();
}

bool Ngircd::waitUntilAccepting(int timeoutMs) {
    return QTest::qWaitFor([&] { return process_.state() == QProcess::Running && accepts(port_); },
                           timeoutMs);
}

QString Ngircd::output() {
    return QString::fromLocal8Bit(process_.readAll());
}

}  // namespace quib::test
