#pragma once
// irssi as a second IRC client for interoperability tests: started headless (under `script`,
// which gives it the terminal it wants) with a home folder of its own, connected to a loopback
// server.  A small script loaded at start-up runs the commands the test writes (one per line)
// and writes what happens to DCC connections to an event file, one event per line:
//   registered | ran <command> | request <type> <nick> <addr> <port> <arg> |
//   connected <type> <nick> | closed <type> <nick> <transferred> <size> |
//   chat <nick> <text> | ctcp <nick> <args> | ctcpreply <nick> <args>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace quib::test {

class IrssiPeer {
public:
    // True when irssi (and `script`) can be run here.
    static bool available();

    // Starts irssi as `nick` on 127.0.0.1:port; DCC listens on loopback only.
    IrssiPeer(uint16_t port, const std::string& nick);
    ~IrssiPeer();
    IrssiPeer(const IrssiPeer&) = delete;
    IrssiPeer& operator=(const IrssiPeer&) = delete;

    // Waits for the server's welcome.
    bool waitRegistered(int timeoutMs = 10000);
    // Runs an irssi command ("/dcc get quib").
    void command(const std::string& line);
    // The first event starting with `prefix` not returned before, keeping the event loop running
    // meanwhile; nothing after the deadline.
    std::optional<std::string> waitForEvent(const std::string& prefix, int timeoutMs = 10000);
    // Everything written to the event file so far (for a failing test's message).
    std::string events() const;
    // Where irssi keeps files it receives.
    QString downloadFolder() const { return dir_.filePath("down"); }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    std::set<size_t> taken_;  // numbers of the event lines already returned
};

}  // namespace quib::test
