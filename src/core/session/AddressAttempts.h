#pragma once
// The addresses of the server, tried one after another until one takes the connection: the
// next after a failure, or when the one under way has not answered in time (the connection
// gives up on it through failed(WsaError::TimedOut)).  The status window hears which address
// of a name is tried, which failed and which one connected.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/IpAddress.h"

namespace quib {

class LineStore;

// "127.0.0.1:6667", "[::1]:6667".
std::string addressWithPort(const IpAddress& address, uint16_t port);

class AddressAttempts {
public:
    // Starts a connect to the address (on a fresh socket): WsaError::NoError or WouldBlock when
    // under way, else the Windows socket error that stopped it at once.
    using ConnectFn = std::function<int(const IpAddress& address, uint16_t port)>;

    AddressAttempts(LineStore& statusLog, ConnectFn connect);

    // Tries the addresses in order, beginning with the first: true once a connect is under
    // way, false when every one failed at once (lastError() tells the last reason).  A server
    // given as an address needs no word of which address is tried (`tell` false).
    bool start(std::vector<IpAddress> addresses, uint16_t port, bool tell = true);
    // The connect under way failed (or was given up): true once the next address's connect is
    // under way, false when none is left.
    bool failed(int error);
    // The connect under way succeeded.
    void connected();
    // Nothing is being tried any more.
    void clear();

    // Another address follows the one under way: only then is an unanswered connect given up.
    bool hasNext() const { return active_ && next_ < addresses_.size(); }
    bool active() const { return active_; }
    std::optional<IpAddress> current() const;
    int lastError() const { return lastError_; }

private:
    bool tryNext();

    LineStore& statusLog_;
    ConnectFn connect_;
    std::vector<IpAddress> addresses_;
    uint16_t port_ = 0;
    size_t next_ = 0;  // the one after the address under way
    bool active_ = false;
    bool tell_ = true;
    int lastError_ = 0;
};

}  // namespace quib
