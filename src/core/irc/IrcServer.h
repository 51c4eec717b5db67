#pragma once
// The server as windows and DCC engines see it: send a protocol line, know our nickname, offer
// DCC to a member, and the address the server sees us at (what a DCC offer must carry).
// MainSock implements it; nothing outside the session needs more of the connection.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/irc/ServerFeatures.h"

#include "core/platform/IpAddress.h"

namespace quib {

class IgnoreList;

class IrcServer {
public:
    // A formatted protocol line holds at most this many bytes before its NUL: the 8192-byte
    // send line of the connection object.
    static constexpr size_t kLineCapacity = 8192;

    virtual ~IrcServer() = default;

    // Formats one protocol line printf-style and sends it.  Every format ends in "\r\n";
    // received or typed text is only ever an argument.
    void Send(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // One whole protocol line, CR LF included.  A line over kLineCapacity - 1 bytes is cut on a
    // character boundary and still ends in CR LF; a CR or LF inside it becomes a space, so one
    // call is always one line on the wire.
    virtual void sendLine(std::string_view line) = 0;
    virtual const std::string& OwnNick() const = 0;
    // Adds a DCC record of kind "SSND" or "SCHT" for the nick and starts it.
    virtual void StartDccOffer(const char* kind, const std::string& nick) = 0;
    // A file offer ("SSND") of the file at `path` (CP949), without asking which file.
    virtual void StartDccFileOffer(const std::string& nick, const std::string& /*path*/) {
        StartDccOffer("SSND", nick);
    }
    // The server has welcomed us on this connection: what is sent now is acted on.
    virtual bool registered() const { return true; }
    // The local IPv4 address of the server connection (host order), 0 without a connection.
    virtual uint32_t localAddress() const = 0;
    // The same for either family: an IPv6 connection has an IPv6 local address.
    virtual IpAddress localIpAddress() const { return IpAddress::fromIPv4(localAddress()); }
    // The address DCC offers carry when it is not the local one: the user's choice, or the
    // public address the server sees us at (host order); 0 when neither is known.
    virtual uint32_t dccAddress() const { return 0; }
    // The ports the user lets DCC offers listen on (forwarded on a router), first and last;
    // {0, 0}: the program's own ranges.
    virtual std::pair<uint16_t, uint16_t> dccPortRange() const { return {0, 0}; }
    // Our offers are passive: peers cannot reach us, so the peer listens and we connect.
    virtual bool dccPassive() const { return false; }
    // A line the user typed went out from the window talking to `windowTarget` (a channel, a
    // nick, or "" for the status window), so that an error reply can be shown there.
    virtual void typedLineSent(std::string_view windowTarget) { (void)windowTarget; }
    // The pace of lines to the server (zero: none), and the user's wish to give up the typed
    // lines it still keeps back (returns how many were given up).
    virtual std::chrono::milliseconds sendInterval() const { return {}; }
    virtual size_t dropWaitingLines() { return 0; }
    // What the server told of itself on this connection; null: nothing known.
    virtual const ServerFeatures* features() const { return nullptr; }
    // The server talks UTF-8: what the user types goes out as UTF-8 instead of CP949.
    virtual bool utf8() const { return false; }
    // The channels we are in on this connection.
    virtual std::vector<std::string> joinedChannelNames() const { return {}; }
    // The people whose talk and offers are dropped; null: none kept.
    virtual IgnoreList* ignoreList() { return nullptr; }
    // "/away message" ("" : back): "AWAY :message" or a bare "AWAY".
    virtual void setAway(const std::string& message) {
        if (message.empty())
            Send("AWAY\r\n");
        else
            Send("AWAY :%s\r\n", message.c_str());
    }
    // "WHOIS nick" for the window talking to `windowTarget` (a channel, a nick, "" the status
    // window): the replies are shown there as one block.
    virtual void askWhois(std::string_view nick, std::string_view windowTarget) {
        (void)windowTarget;
        sendLine("WHOIS " + std::string(nick) + "\r\n");
    }
};

}  // namespace quib
