#pragma once
// The whole program for end-to-end tests: the main window offscreen in a temporary installation,
// connected to a real ngircd on a loopback port.  Second clients are the test's own
// (IrcTestClient); every wait keeps the event loop running, so the program goes on meanwhile.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/Ngircd.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"

class QWidget;

namespace quib {
class LineStore;
class MainSock;
class TChanForm;
class TIrcMainForm;
}  // namespace quib

namespace quib::test {

class IrcTestClient;

class ConnectedMainForm {
public:
    explicit ConnectedMainForm(Ngircd::Options options = {});
    // A second program, in an installation of its own, on another one's server.
    explicit ConnectedMainForm(Ngircd& sharedServer);
    ~ConnectedMainForm();
    ConnectedMainForm(const ConnectedMainForm&) = delete;
    ConnectedMainForm& operator=(const ConnectedMainForm&) = delete;

    // Connects with the nick and waits for the server's welcome; false when it never came.
    bool connectAs(const std::string& nick, int timeoutMs = 10000);

    TIrcMainForm& form() { return *form_; }
    MainSock& mainSock();
    // The channel window of exactly that name, or null.
    TChanForm* window(std::string_view channel);
    // Types "/JOIN channel" in the status window and waits until the channel's window lists
    // `member`; null when it does not within ten seconds.
    TChanForm* joinAndWaitFor(const char* channel, const char* member);
    // Types into the status window's command line and presses Enter.
    void typeInStatusWindow(const QString& text);

private:
    // The server fixture waits in the event loop, so the application comes first.
    struct ApplicationFirst {
        ApplicationFirst() { ensureApplication(); }
    } applicationFirst_;

    std::unique_ptr<Ngircd> ownServer_;

public:
    // Declared before the window, which refers to them, so they outlive it.
    Ngircd& server;
    TempInstall install;
    RecordingPrompter prompter;

private:
    std::unique_ptr<TIrcMainForm> form_;
};

// Sends the characters as key presses (QTest::keyClicks knows only Latin-1).
void typeCharacters(QWidget* widget, const QString& text);

// Index of the first line at or after `from` whose shown text is exactly `text`; -1 if none.
int64_t findLine(const LineStore& store, const QString& text, int64_t from = 0);
// Waits until such a line exists and returns its index (-1 after the deadline).
int64_t waitForLine(const LineStore& store, const QString& text, int64_t from = 0,
                    int timeoutMs = 10000);

// Waits for `done` while answering the server's PINGs on the peer's behalf, for a peer that has
// nothing else to read meanwhile: the lines it receives during the wait are passed over.
bool waitAnsweringPings(IrcTestClient& peer, const std::function<bool()>& done, int timeoutMs);

}  // namespace quib::test
