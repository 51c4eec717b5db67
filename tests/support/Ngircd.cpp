/*
 * Runs a real IRC server as a child process for tests, configured from Options through a file
 * written into its own temporary folder. The constructor calls writeConfig first, because that is
 * where port_ and (through sslSection) tlsPort_ and certFile_ get chosen. It then starts the
 * process and waits for those ports to take connections. running_ turns true only when every step
 * succeeded, so isRunning() reports any failure. accepts() probes a listener with a plain connect.
 * The destructor and crash() stop the process, politely or not.
 */
#include "Ngircd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace quib::test {

namespace {

// If the program is not there, waitForStarted fails and running_ stays false.
constexpr const char* kProgram = "/usr/sbin/ngircd";


// Probes for a listener by connecting to the loopback address of the given family and closing at
// once; the server sees this as a client that leaves straight away.
bool accepts(uint16_t port, bool ipv6) {
    int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = false;
    if (ipv6) {
        sockaddr_in6 sa{};
        sa.sin6_family = AF_INET6;
        sa.sin6_addr = in6addr_loopback;
        sa.sin6_port = htons(port);
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    } else {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sa.sin_port = htons(port);
        ok = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    }
    ::close(fd);
    return ok;
}

// Succeeds only when openssl finishes within 60 s with a normal exit and code 0; a crash or a
// timeout counts as failure.
bool runOpenssl(const QStringList& arguments) {
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
           openssl.exitCode() == 0;
}

// Diffie-Hellman parameters take a while to make: once per machine and boot, shared by every
// test that starts a TLS server.
QString sharedDhFile() {
    // A zero-size file is not reused, so an empty or missing file is made again.
    const QString path = QDir::temp().filePath(QStringLiteral("quib-test-dh1024.pem"));
    if (QFileInfo(path).size() > 0) return path;
    // The parameters are written under a per-process name and then renamed into place, so a
    // parallel test never reads a half-written file; when two processes race, the last rename wins
    // and both results are usable.
    const QString part = path + QStringLiteral(".%1").arg(::getpid());
    if (!runOpenssl({"dhparam", "-out", part, "1024"})) return {};
    ::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData());
    return path;
}

}  // namespace

bool Ngircd::makeCertificate(const QString& certFile, const QString& keyFile,
                             const QString& commonName) {
    return runOpenssl({"req", "-x509", "-nodes", "-newkey", "rsa:2048", "-days", "30", "-subj",
                       "/CN=" + commonName, "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                       "-keyout", keyFile, "-out", certFile});
}

// A port nobody listens on now: bind to port 0 and ask which one the system chose.
uint16_t Ngircd::freeLoopbackPort() {
    // Returns 0 when any call fails. Binding port 0 lets the kernel pick, for example 41234, which
    // getsockname reads back; the port is released again when the socket closes.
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

Ngircd::Ngircd() : Ngircd(Options{}) {}

Ngircd::Ngircd(Options options) : ipv6_(options.ipv6), bothFamilies_(options.bothFamilies) {
    if (!dir_.isValid() || !writeConfig(options)) return;
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // -n keeps the server in the foreground, so process_ is the server itself and the destructor's
    // SIGTERM reaches it; -f points it at the generated configuration.
    process_.start(kProgram, {"-n", "-f", dir_.filePath("ngircd.conf")});
    if (!process_.waitForStarted(5000)) return;
    // The TLS listener is awaited only when sslSection chose a port, and on the same address
    // family as the plain one.
    running_ = waitUntilAccepting(10000) &&
               (tlsPort_ == 0 || QTest::qWaitFor([&] { return accepts(tlsPort_, ipv6_); }, 10000));
}

Ngircd::~Ngircd() {
    // Nothing to stop when the process never started, or was already killed by crash().
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();  // SIGTERM to the server's own PID
    // The server gets 5 s to exit after SIGTERM before SIGKILL.
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void Ngircd::crash() {
    process_.kill();
    process_.waitForFinished(5000);
    // Cleared so that isRunning() reflects the kill; the destructor then finds the process not
    // running.
    running_ = false;
}

bool Ngircd::writeConfig(const Options& options) {
    // A zero port in the options means a free one; when none can be found, nothing is written and
    // the server is never started.
    port_ = options.port ? options.port : freeLoopbackPort();
    if (port_ == 0) return false;
    // The server name needs a dot.  No PAM, ident or DNS lookups, no penalty delays, and any
    // number of connections from 127.0.0.1, so that tests run fast and offline.
    const QString listen =
        bothFamilies_ ? QStringLiteral("127.0.0.1,::1") : QString::fromLatin1(address());
    // QString::arg fills the lowest-numbered placeholder left, so the calls below must stay in
    // order: name %1, port %2, timeouts %3 and %4, the two-argument call %5 and %6, listen %7,
    // network %8, oper mode %9.
    QByteArray config = QStringLiteral(
                            "[Global]\n"
                            "Name = %1\n"
                            "Info = Quib test server\n"
                            "AdminInfo1 = Quib tests\n"
                            "AdminInfo2 = loopback\n"
                            "AdminEMail = tests@irc.test.local\n"
                            "Listen = %7\n"
                            "Ports = %2\n"
                            "MotdPhrase = Quib test server\n"
                            "Network = %8\n"
                            "[Limits]\n"
                            "PingTimeout = %3\n"
                            "PongTimeout = %4\n"
                            "MaxPenaltyTime = 0\n"
                            "MaxConnectionsIP = 0\n"
                            "ConnectRetry = 5\n"
                            "[Options]\n"
                            "PAM = no\n"
                            "Ident = no\n"
                            "DNS = no\n"
                            "OperCanUseMode = %9\n"
                            "[Operator]\n"
                            "Name = %5\n"
                            "Password = %6\n")
                            .arg(QLatin1String(options.name))
                            .arg(port_)
                            .arg(options.pingTimeout)
                            .arg(options.pongTimeout)
                            .arg(QLatin1String(kOperName), QLatin1String(kOperPassword))
                            .arg(listen)
                            .arg(QLatin1String(options.network))
                            .arg(QLatin1String(options.operCanUseMode ? "yes" : "no"))
                            .toUtf8();
    if (options.linkName) {
        // Both ends give the same two passwords, crossed.
        const bool active = options.linkPort != 0;
        config += QStringLiteral("[Server]\nName = %1\nMyPassword = %2\nPeerPassword = %3\n")
                      .arg(QLatin1String(options.linkName),
                           QLatin1String(active ? "hubpass" : "leafpass"),
                           QLatin1String(active ? "leafpass" : "hubpass"))
                      .toUtf8();
        if (active)
            config += QStringLiteral("Host = 127.0.0.1\nPort = %1\n").arg(options.linkPort).toUtf8();
    }
    if (options.tls) {
        const QString ssl = sslSection(options);
        // An empty section means the certificate, the DH parameters or the port failed, so the
        // configuration fails as a whole.
        if (ssl.isEmpty()) return false;
        config += ssl.toUtf8();
    }
    QFile file(dir_.filePath("ngircd.conf"));
    // True only when the whole configuration reached the file.
    return file.open(QIODevice::WriteOnly) && file.write(config) == config.size();
}

QString Ngircd::sslSection(const Options& options) {
    // Sets tlsPort_ and certFile_ as it goes; the constructor's TLS wait and certFile() read them
    // afterwards.
    tlsPort_ = options.tlsPort ? options.tlsPort : freeLoopbackPort();
    certFile_ = options.certFile;
    QString keyFile = options.keyFile;
    // Without a given certificate, a fresh pair goes into the temporary folder and the given key
    // file is ignored; with one, the key file is used as given.
    if (certFile_.isEmpty()) {
        certFile_ = dir_.filePath(QStringLiteral("cert.pem"));
        keyFile = dir_.filePath(QStringLiteral("key.pem"));
        if (!makeCertificate(certFile_, keyFile)) return {};
    }
    const QString dh = sharedDhFile();
    if (dh.isEmpty() || tlsPort_ == 0) return {};
    return QStringLiteral("[SSL]\nCertFile = %1\nKeyFile = %2\nDHFile = %3\nPorts = %4\n")
        .arg(certFile_, keyFile, dh)
        .arg(tlsPort_);
}

bool Ngircd::waitUntilAccepting(int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            // With bothFamilies the first probe uses the family of ipv6_ and the second checks
            // ::1, so neither listener is missed; qWaitFor keeps events flowing while it polls.
            return process_.state() == QProcess::Running && accepts(port_, ipv6_) &&
                   (!bothFamilies_ || accepts(port_, true));
        },
        timeoutMs);
}

QString Ngircd::output() {
    // readAll hands back only what was not read before, so each call returns newer output.
    return QString::fromLocal8Bit(process_.readAll());
}

}  // namespace quib::test
