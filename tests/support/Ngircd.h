#pragma once
// A real IRC server for end-to-end tests: ngircd in the foreground on 127.0.0.1 and a free port,
// with its configuration in a temporary folder.  Stopped when the fixture goes.
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>

namespace quib::test {

class Ngircd {
public:
    struct Options {
        int pingTimeout = 120;  // seconds of silence before the server PINGs a client
        int pongTimeout = 20;
        // The network's name the server announces (its 005 NETWORK); empty: none.
        const char* network = "";
        // IRC operators may set any channel mode, also owner (+q) and admin (+a).
        bool operCanUseMode = false;
    };

    Ngircd();
    explicit Ngircd(Options options);
    ~Ngircd();
    Ngircd(const Ngircd&) = delete;
    Ngircd& operator=(const Ngircd&) = delete;

    // True once the server accepts connections.
    bool isRunning() const { return running_; }
    uint16_t port() const { return port_; }
    static constexpr const char* kServerName = "irc.test.local";
    // An IRC operator ("OPER name password"), for tests that KILL a client.
    static constexpr const char* kOperName = "quiboper";
    static constexpr const char* kOperPassword = "quibpass";
    // What the server printed (for a failing test's message).
    QString output();

private:
    bool writeConfig(const Options& options);
    bool waitUntilAccepting(int timeoutMs);

    QTemporaryDir dir_;
    QProcess process_;
    uint16_t port_ = 0;
    bool running_ = false;
};

}  // namespace quib::test
