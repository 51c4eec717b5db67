#pragma once
// A server that only records what is sent to it.
#include <string>

#include "core/irc/IrcServer.h"

namespace quib::test {

class RecordingIrcServer : public IrcServer {
public:
    void sendLine(std::string_view line) override { sent += line; }
    const std::string& OwnNick() const override { return nick; }
    void StartDccOffer(const char*, const std::string&) override {}
    uint32_t localAddress() const override { return 0; }

    std::string nick = "me";
    std::string sent;
};

}  // namespace quib::test
