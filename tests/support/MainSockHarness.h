#pragma once
// The one session harness: a MainSock with all its collaborators in a temporary installation
// (recording prompter, status log, joined-channel list, fake channel windows, a DCC handler
// that records its calls).  Without a connection, what it sends piles up in its output queue,
// which sent() reads back; lines can be fed straight to DispatchLine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestApp.h"
#include "core/channel/ChannelWindowList.h"
#include "core/channel/ChatLog.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/irc/DccOfferHandler.h"
#include "core/lists/ChannelListModel.h"
#include "core/platform/Cp949.h"
#include "core/dcc/DccService.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/FakeChannelView.h"
#include "support/FakePrivateView.h"
#include "support/ManualTicker.h"
#include "support/RecordingDccHandler.h"
#include "support/RecordingPrompter.h"
#include "support/TextCodes.h"

namespace quib::test {

// The channel's mode indicators as the window shows them: "p s m n t i", "k", "l=<limit>".
inline std::string modeIndicators(const ChannelState& channel) {
    std::string out;
    auto add = [&out](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    for (char letter : ChannelState::kFlagLetters)
        if (channel.flag(letter)) add(std::string(1, letter));
    if (channel.keySet()) add("k");
    if (channel.limited()) add("l=" + channel.limit());
    return out;
}

// The ban list as rows of setter, mask, time.
inline std::vector<std::vector<std::string>> banRows(const ChannelState& channel) {
    std::vector<std::vector<std::string>> rows;
    for (const auto& ban : channel.bans()) rows.push_back({ban.setter, ban.mask, ban.when});
    return rows;
}

class MainSockHarness {
public:
    MainSockHarness();

    // ---- the status log ----
    // Its lines as CP949 bytes, without their line ends; control bytes come back as the bytes
    // they were (a view may show them as pictures).
    std::vector<std::string> statusLines() const;
    // The same, joined with "\n", for readable failure messages.
    std::string statusText() const;
    // Waits until the connection reaches the state.
    bool waitForState(ConnectionState state, int timeoutMs = 5000);

    // ---- lines in, lines out ----
    // Feeds one server line to DispatchLine; CR LF is added.
    void feed(const std::string& line);
    // Feeds bytes as one read from the socket brings them: cut into lines, echoed to the status
    // log, dispatched, and the read finished.
    void read(const std::string& bytes) {
        sock.SplitLines(bytes.data(), bytes.size());
        endTurn();
    }
    // The end of a turn of the event loop: channels tell their windows what changed.
    void endTurn();
    // What was sent (queued) since the last call.
    std::string sent();

    // ---- channels ----
    Channel* channel(const std::string& name) { return sock.Windows().findByName(name); }
    FakeChannelView* window(const std::string& name);
    // The private window for the nick, or null.
    FakePrivateView* privateWindow(const std::string& nick) {
        return static_cast<FakePrivateView*>(sock.privateWindows()->find(nick));
    }
    // The server accepts "me"; we join the channels; their lines so far are forgotten.
    void joinAsMe(std::initializer_list<const char*> channels);
    // The member captions of a channel, top to bottom.
    std::vector<std::string> captions(const std::string& name);

private:
    struct ApplicationFirst {
        ApplicationFirst() { ensureApplication(); }
    } application_;
    size_t sentSeen_ = 0;

public:
    TempInstall install;
    ConnectionProfile profile;
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joinedChannels;
    FakeChannelWindowFactory windows;
    FakePrivateWindowFactory privateForms;
    RecordingDccHandler dcc;
    ChannelListModel channelList;  // what a LIST of ours fills
    ManualTicker ticker;           // the reconnection waits
    // Off until a test switches it on; its clock reads `now` (ms since the epoch).
    int64_t now = 1765530307000;  // 2025-12-12 09:05:07 UTC
    ChatLog chatLog{install.paths().logFolder(), {}, [this] { return now; }};
    MainSock sock;
    // The DCC records and ids; offers and our own offers go on to `dcc`.
    DccService dccService{sock, statusLog};
    std::vector<ConnectionState> states;  // every stateChanged, in order
};

// The harness as a GoogleTest fixture, with time texts in UTC.
class HandlerFixture : public ::testing::Test, public MainSockHarness {
protected:
    HandlerFixture();
};

}  // namespace quib::test
