#pragma once
// A real IRC server for end-to-end tests: ngircd in the foreground on 127.0.0.1 (or ::1, or
// both) and a free port, with its configuration in a temporary folder.  Stopped when the fixture
// goes.
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>

namespace quib::test {

class Ngircd {
public:
    struct Options {
        int pingTimeout = 120;  // seconds of silence before the server PINGs a client
        int pongTimeout = 20;
        bool ipv6 = false;          // listen on ::1 instead of 127.0.0.1
        bool bothFamilies = false;  // listen on 127.0.0.1 and ::1, the same port
        // A TLS listener beside the plain one, with a fresh self-signed certificate for
        // localhost and 127.0.0.1 (or the given PEM files).
        bool tls = false;
        uint16_t tlsPort = 0;  // 0: a free one
        QString certFile = {};
        QString keyFile = {};
        // The network's name the server announces (its 005 NETWORK); empty: none.
        const char* network = "";
        // IRC operators may set any channel mode, also owner (+q) and admin (+a).
        bool operCanUseMode = false;
        // The server's name (it needs a dot) and its port (0: a free one).
        const char* name = kServerName;
        uint16_t port = 0;
        // A link to another server of the network, by its name: with a port this one
        // connects to it (and again every few seconds while the link is down), without one
        // it waits for that server to connect.
        const char* linkName = nullptr;
        uint16_t linkPort = 0;
    };

    Ngircd();
    explicit Ngircd(Options options);
    ~Ngircd();
    Ngircd(const Ngircd&) = delete;
    Ngircd& operator=(const Ngircd&) = delete;

    // The server dies at once (SIGKILL), saying goodbye to nobody: to the servers it was
    // linked to, a netsplit.
    void crash();

    // True once the server accepts connections.
    bool isRunning() const { return running_; }
    uint16_t port() const { return port_; }
    // Where it listens: "127.0.0.1", or "::1" for an IPv6 server (both: "127.0.0.1").
    const char* address() const { return ipv6_ ? "::1" : "127.0.0.1"; }
    uint16_t tlsPort() const { return tlsPort_; }
    // The server's certificate (PEM), when it has a TLS listener.
    QString certFile() const { return certFile_; }
    // Writes a self-signed certificate and its key; false when openssl failed.
    static bool makeCertificate(const QString& certFile, const QString& keyFile,
                                const QString& commonName = QStringLiteral("localhost"));
    // A loopback port nobody listens on now.
    static uint16_t freeLoopbackPort();
    static constexpr const char* kServerName = "irc.test.local";
    // An IRC operator ("OPER name password"), for tests that KILL a client.
    static constexpr const char* kOperName = "quiboper";
    static constexpr const char* kOperPassword = "quibpass";
    // What the server printed (for a failing test's message).
    QString output();

private:
    bool writeConfig(const Options& options);
    QString sslSection(const Options& options);
    bool waitUntilAccepting(int timeoutMs);

    QTemporaryDir dir_;
    QProcess process_;
    uint16_t port_ = 0;
    bool ipv6_ = false;
    uint16_t tlsPort_ = 0;
    QString certFile_;
    bool bothFamilies_ = false;
    bool running_ = false;
};

}  // namespace quib::test
