/*
 * Builds a MainSock with no socket around test fakes and a profile for a loopback server, and lets
 * tests feed it server lines and read back what it would send. feed hands one line to
 * DispatchLine, then delivers posted events, so windows are updated before the test looks. sent
 * returns only output not returned before. Every state change the socket reports is appended to
 * states.
 */
#include "MainSockHarness.h"

#include <QCoreApplication>
#include <QTest>
#include <cstdlib>
#include <ctime>

namespace quib::test {

namespace {

// sock is built from references to these harness members, which it receives before the constructor
// body sets up the profile.
SessionContext contextFor(MainSockHarness& h) {
    return {h.profile,        h.install.paths(), h.prompter,      h.statusLog,
            h.joinedChannels, h.windows,         &h.privateForms, &h.channelList,
            &h.chatLog};
}

}  // namespace

MainSockHarness::MainSockHarness() : sock(contextFor(*this)) {
    profile.serverAddress = "127.0.0.1";
    profile.nickName = "quibtest";
    profile.userId = "quibuser";
    profile.realName = "Quib Tester";
    sock.setDccHandler(&dccService);
    dccService.setOfferHandler(&dcc);
    sock.setTicker(&ticker);
    // The handlers' lines are read as they are written; the pace has tests of its own.
    profile.sendIntervalMs = 0;
    sock.setSendInterval(std::chrono::milliseconds(0));
    // Every event line is shown, in the plain look: the quiet channels and the nick colours
    // have tests of their own.
    profile.memberLines = 0;
    profile.nickColours = false;
    sock.applyWindowOptions();
    // Records every state the socket reports, in order, for the tests to inspect.
    QObject::connect(&sock, &MainSock::stateChanged,
                     [this](ConnectionState state) { states.push_back(state); });
}

std::vector<std::string> MainSockHarness::statusLines() const {
    std::vector<std::string> lines;
    for (int64_t i = 0; i < statusLog.lineCount(); ++i) {
        QString text = statusLog.text(i);
        for (QChar& c : text)
            if (c.unicode() >= 0x2400 && c.unicode() < 0x2420) c = QChar(c.unicode() - 0x2400);
        lines.push_back(cp949::fromUnicode(text));
    }
    return lines;
}

std::string MainSockHarness::statusText() const {
    std::string all;
    for (const std::string& line : statusLines()) all += line + "\n";
    return all;
}

bool MainSockHarness::waitForState(ConnectionState state, int timeoutMs) {
    // Polls while the event loop runs; false if the state is not reached within the time-out.
    return QTest::qWaitFor([&] { return sock.state() == state; }, timeoutMs);
}

void MainSockHarness::feed(const std::string& line) {
    const std::string whole = line + "\r\n";
    sock.DispatchLine(whole.data(), whole.size());
    endTurn();
}

void MainSockHarness::endTurn() {
    // What the channels tell their windows at the end of a turn of the event loop.
    QCoreApplication::sendPostedEvents();
}

std::string MainSockHarness::sent() {
    const std::string& all = sock.pendingOutput();
    // The clamp makes output shorter than what was already seen give an empty string instead of
    // throwing. With 10 bytes seen and 25 queued, it returns bytes 10 to 24 and records 25.
    std::string fresh = all.substr(std::min(sentSeen_, all.size()));
    sentSeen_ = all.size();
    return fresh;
}

FakeChannelView* MainSockHarness::window(const std::string& name) {
    Channel* found = channel(name);
    // Null when no channel has that name.
    return found ? static_cast<FakeChannelView*>(found->view.get()) : nullptr;
}

void MainSockHarness::joinAsMe(std::initializer_list<const char*> channels) {
    feed(":irc.test 001 me :Welcome");
    for (const char* name : channels) feed(std::string(":me!u@host.net JOIN :") + name);
    // Each JOIN must have produced a window by now. Clearing drops the join lines, so tests see
    // only what follows.
    for (const char* name : channels) window(name)->lines.clear();
    sent();
}

std::vector<std::string> MainSockHarness::captions(const std::string& name) {
    std::vector<std::string> out;
    const NickListModel& nicks = channel(name)->state.members();
    for (int row = 0; row < nicks.size(); ++row) out.push_back(nicks.at(row).caption);
    return out;
}

HandlerFixture::HandlerFixture() {
    // Time texts are compared in UTC, and tzset makes the C library read the new TZ at once.
    setenv("TZ", "UTC", 1);
    tzset();
}

}  // namespace quib::test
