#include "MainSockHarness.h"

#include <QTest>

#include "core/platform/Cp949.h"

namespace quib::test {

namespace {

SessionContext contextFor(MainSockHarness& h) {
    return {h.profile, h.install.paths(), h.prompter, h.statusLog, h.joinedChannels, h.windows};
}

}  // namespace

MainSockHarness::MainSockHarness() : sock(contextFor(*this)) {
    profile.serverAddress = "127.0.0.1";
    profile.nickName = "quibtest";
    profile.userId = "quibuser";
    profile.realName = "Quib Tester";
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
    return QTest::qWaitFor([&] { return sock.state() == state; }, timeoutMs);
}

}  // namespace quib::test
