#include "LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTest>

namespace quib::test {

LoopbackServer::LoopbackServer(int receiveBufferSize) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // The buffer size is set on the listening socket before listen, so the accepted connection
    // inherits it.
    if (receiveBufferSize > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBufferSize, sizeof receiveBufferSize);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    // The address was bound with port 0; getsockname reads back the port the kernel chose.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        ::close(fd);
        return;
    }
    listenFd_ = fd;
    port_ = ntohs(sa.sin_port);
}

LoopbackServer::~LoopbackServer() {
    stopListening();
}

bool LoopbackServer::accept(int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            if (listenFd_ < 0) return false;
            // The listening socket is non-blocking, so with no client waiting this fails at once
            // and the poll tries again. A later successful accept replaces connection().
            int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return false;
            connection_ = PosixStream(fd);
            return true;
        },
        timeoutMs);
}

void LoopbackServer::stopListening() {
    // After this, accept() can only wait out its time-out and return false.
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
}

}  // namespace quib::test
