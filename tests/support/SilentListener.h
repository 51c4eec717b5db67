#pragma once
// A loopback address and port where a connect gets no answer: a listener whose queue of
// connections nobody accepts is full, so the system drops every further handshake.
#include <cstdint>
#include <vector>

namespace quib::test {

class SilentListener {
public:
    // `address`: a dotted loopback address; port 0: any free one.
    SilentListener(const char* address, uint16_t port);
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    // True once a connect to it stays unanswered.
    bool isSilent() const { return silent_; }
    uint16_t port() const { return port_; }

private:
    int listenFd_ = -1;
    uint16_t port_ = 0;
    bool silent_ = false;
    std::vector<int> fillers_;  // the connections that filled the queue
};

}  // namespace quib::test
