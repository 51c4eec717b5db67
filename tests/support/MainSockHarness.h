#pragma once
// A MainSock with all its collaborators in a temporary installation: recording prompter,
// status log, joined-channel list and stub channel windows.
#include <string>
#include <vector>

#include "StubChannelView.h"
#include "TestApp.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/Prompter.h"
#include "core/setup/ConnectionProfile.h"
#include "core/session/MainSock.h"

namespace quib::test {

class MainSockHarness {
public:
    MainSockHarness();

    // The status log's lines as CP949 bytes, without their line ends; control bytes come back
    // as the bytes they were (a view may show them as pictures).
    std::vector<std::string> statusLines() const;
    // The same, joined with "\n", for readable failure messages.
    std::string statusText() const;
    // Waits until the connection reaches the state.
    bool waitForState(ConnectionState state, int timeoutMs = 5000);

private:
    struct ApplicationFirst {
        ApplicationFirst() { ensureApplication(); }
    } application_;

public:
    TempInstall install;
    ConnectionProfile profile;
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joinedChannels;
    StubChannelView::Factory windows;
    MainSock sock;
    std::vector<ConnectionState> states;  // every stateChanged, in order
};

}  // namespace quib::test
