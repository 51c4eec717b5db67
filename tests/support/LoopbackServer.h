#pragma once
// A listening socket on 127.0.0.1 and a free port, playing the server for one client under
// test.  accept() keeps the Qt event loop running while it waits.
#include <cstdint>

#include "PosixStream.h"

namespace quib::test {

class LoopbackServer {
public:
    // receiveBufferSize > 0 makes the accepted connection's receive buffer that small, so a
    // client fills it quickly while the test does not read.
    explicit LoopbackServer(int receiveBufferSize = 0);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool isListening() const { return listenFd_ >= 0; }
    uint16_t port() const { return port_; }
    // Waits for the client; the connection is then connection().
    bool accept(int timeoutMs = 5000);
    PosixStream& connection() { return connection_; }
    // Stops listening, so that a connect to port() is refused.
    void stopListening();

private:
    int listenFd_ = -1;
    uint16_t port_ = 0;
    PosixStream connection_;
};

}  // namespace quib::test
