#pragma once
// A server connection with no socket, test windows and a temporary installation: lines are fed
// to DispatchLine, sent lines are read back from the output queue.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/setup/ConnectionProfile.h"
#include "core/dcc/DccOfferHandler.h"
#include "core/session/MainSock.h"
#include "support/FakeChannelView.h"
#include "support/TestApp.h"

namespace quib::test {

// Korean texts of the expectations are written as UTF-8.
inline std::string k(const std::string& utf8) {
    return cp949::fromUtf8(utf8);
}

class RecordingDccHandler : public DccOfferHandler {
public:
    void OnDccChatOffer(const std::string& nick, const std::string& body) override {
        calls.push_back("CHAT|" + nick + "|" + body);
    }
    void OnDccSendOffer(const std::string& nick, const std::string& body) override {
        calls.push_back("SEND|" + nick + "|" + body);
    }
    void OnDccResume(const std::string& nick, const std::string& body) override {
        calls.push_back("RESUME|" + nick + "|" + body);
    }
    void OnDccAccept(const std::string& nick, const std::string& body) override {
        calls.push_back("ACCEPT|" + nick + "|" + body);
    }
    bool StartDccConnection(DCCSock& record) override {
        calls.push_back("START|" + record.kind + "|" + record.peerNick + "|" + record.argument +
                        "|" + std::to_string(record.id));
        return true;
    }
    std::vector<std::string> calls;
};

class HandlerFixture : public ::testing::Test {
protected:
    HandlerFixture() {
        // Time texts are checked in UTC (ctest sets it too).
        setenv("TZ", "UTC", 1);
        tzset();
        ensureApplication();
        sock.setDccHandler(&dcc);
    }

    // Feeds one line; CR LF is added.
    void feed(const std::string& line) {
        const std::string whole = line + "\r\n";
        sock.DispatchLine(whole.data(), whole.size());
    }
    // What was sent since the last call.
    std::string sent() {
        const std::string& all = sock.pendingOutput();
        std::string fresh = all.substr(std::min(sentSeen_, all.size()));
        sentSeen_ = all.size();
        return fresh;
    }
    FakeChannelView* window(const std::string& name) {
        return static_cast<FakeChannelView*>(sock.Windows().findByName(name));
    }
    // The server accepts "me"; we join the channels.
    void joinAsMe(std::initializer_list<const char*> channels) {
        feed(":irc.test 001 me :Welcome");
        for (const char* channel : channels) feed(std::string(":me!u@host.net JOIN :") + channel);
        for (const char* channel : channels) window(channel)->lines.clear();
        sent();
    }
    std::vector<std::string> captions(const std::string& channel) {
        std::vector<std::string> out;
        NickListModel& nicks = window(channel)->nicks;
        for (int row = 0; row < nicks.size(); ++row) out.push_back(nicks.at(row).caption);
        return out;
    }

    TempInstall install;
    ConnectionProfile profile;
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joined;
    FakeChannelWindowFactory factory;
    RecordingDccHandler dcc;
    MainSock sock{SessionContext{profile, install.paths(), prompter, statusLog, joined, factory}};

private:
    size_t sentSeen_ = 0;
};

}  // namespace quib::test
