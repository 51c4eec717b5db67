#pragma once
// A server that only records what is sent to it.  Its nick and the local address it reports
// (what a DCC offer carries) are the test's to set.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/irc/IrcServer.h"

namespace quib::test {

class RecordingIrcServer : public IrcServer {
public:
    RecordingIrcServer() = default;
    explicit RecordingIrcServer(std::string ownNick, uint32_t local = 0)
        : nick(std::move(ownNick)), address(local) {}

    void sendLine(std::string_view line) override {
        sent += line;
        lines.emplace_back(line);
    }
    const std::string& OwnNick() const override { return nick; }
    void StartDccOffer(const char* kind, const std::string& nick) override {
        offers.push_back(std::string(kind) + " " + nick);
    }
    void StartDccFileOffer(const std::string& nick, const std::string& path) override {
        offers.push_back("SSND " + nick + " " + path);
    }
    uint32_t localAddress() const override { return address; }
    IpAddress localIpAddress() const override {
        return address6 ? *address6 : IpAddress::fromIPv4(address);
    }
    bool dccPassive() const override { return passive; }
    bool utf8() const override { return utf8Server; }

    std::string nick = "me";
    uint32_t address = 0;               // host order; 0 is "no connection"
    std::optional<IpAddress> address6;  // an IPv6 connection's local address instead
    bool passive = false;               // our offers are passive
    bool utf8Server = false;            // the server talks UTF-8
    std::string sent;                   // everything sent, as one stream
    std::vector<std::string> lines;     // the same, one entry per line
    std::vector<std::string> offers;    // our DCC offers: "SCHT nick", "SSND nick [path]"
};

}  // namespace quib::test
