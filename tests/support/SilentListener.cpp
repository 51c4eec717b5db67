/*
 * Builds a loopback port that never answers a connect. It binds a listener with a backlog of 0 and
 * reads back the port the system gave it. It then opens nonblocking connections it never accepts,
 * until one stays unwritable for 300 ms. On any failure the object is left not silent; the
 * destructor closes the fillers and the listener.
 */
#include "SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quib::test {

SilentListener::SilentListener(const char* address, uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    socklen_t len = sizeof sa;
    // getsockname writes the bound port back into sa, so port 0 becomes a real port and the
    // fillers below connect to it.
    if (::inet_pton(AF_INET, address, &sa.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 0) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(fd);
        return;
    }
    listenFd_ = fd;
    port_ = ntohs(sa.sin_port);
    // Connections the listener never accepts, until one of them hangs in its handshake.
    for (int i = 0; i < 16 && !silent_; ++i) {
        int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (filler < 0) return;
        fillers_.push_back(filler);
        ::connect(filler, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        pollfd ready{filler, POLLOUT, 0};
        // poll returning 0 means this handshake hung because the queue is full; after 16 answered
        // fillers silent_ stays false.
        silent_ = ::poll(&ready, 1, 300) == 0;
    }
}

SilentListener::~SilentListener() {
    for (int fd : fillers_) ::close(fd);
    if (listenFd_ >= 0) ::close(listenFd_);
}

}  // namespace quib::test
