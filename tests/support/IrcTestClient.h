#pragma once
// A scripted second IRC client for end-to-end tests: registers with the server and then sends
// raw lines and waits for lines, answering the server's PINGs while it waits.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PosixStream.h"

namespace quib::test {

class IrcTestClient {
public:
    // Connects to 127.0.0.1:port and registers with NICK and USER; true once the welcome
    // (001) has arrived.
    bool connectAndRegister(uint16_t port, const std::string& nick, int timeoutMs = 10000);
    // Sends one line; CR LF is added.
    bool sendLine(std::string_view line);
    // The next line after those already returned that contains `text`.
    std::optional<std::string> waitForLine(std::string_view text, int timeoutMs = 10000);
    PosixStream& stream() { return stream_; }

private:
    PosixStream stream_;
};

}  // namespace quib::test
