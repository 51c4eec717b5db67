/*
 * Wraps one non-blocking socket descriptor and everything read from it. received_ only grows, and
 * lineCursor_ marks how far takeLine has handed lines out. Every wait polls through qWaitFor,
 * which runs the Qt event loop between polls, calling readAvailable before each test of its
 * condition. A move hands the descriptor over and leaves the source at -1.
 */
#include "PosixStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTest>

#include <cerrno>
#include <utility>

namespace quib::test {

PosixStream::PosixStream(int connectedFd) : fd_(connectedFd) {
    // Non-blocking, so send and recv never stall the event loop; a descriptor of -1 gives a closed
    // stream.
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
}

PosixStream::~PosixStream() {
    close();
}

PosixStream::PosixStream(PosixStream&& other) noexcept {
    *this = std::move(other);
}

PosixStream& PosixStream::operator=(PosixStream&& other) noexcept {
    if (this != &other) {
        close();
        // The source is left at -1, so its destructor cannot close the descriptor now owned here.
        fd_ = std::exchange(other.fd_, -1);
        received_ = std::move(other.received_);
        lineCursor_ = other.lineCursor_;
        peerClosed_ = other.peerClosed_;
    }
    return *this;
}

bool PosixStream::connectTo(uint16_t port) {
    close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(port);
    // A loopback connect is answered at once, so a blocking one does not hold the loop.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return false;
    }
    *this = PosixStream(fd);
    return true;
}

bool PosixStream::send(std::string_view bytes, int timeoutMs) {
    size_t sent = 0;
    // Returns false only while the socket buffer is full, which tells qWaitFor to retry; true once
    // everything is sent or on a real error. MSG_NOSIGNAL keeps a closed peer from raising
    // SIGPIPE.
    auto more = [&] {
        while (fd_ >= 0 && sent < bytes.size()) {
            ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += size_t(n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return false;
            return true;  // an error: stop waiting
        }
        return true;
    };
    if (!more()) (void)QTest::qWaitFor(more, timeoutMs);
    return sent == bytes.size();
}

void PosixStream::readAvailable() {
    char buffer[65536];
    while (fd_ >= 0 && !peerClosed_) {
        // A zero return is the peer's orderly close; any other error counts as closed too, and no
        // further reads happen.
        ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            received_.append(buffer, size_t(n));
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            peerClosed_ = true;
        return;
    }
}

bool PosixStream::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            readAvailable();
            return done();
        },
        timeoutMs);
}

// Lines without the text are consumed as well, and a trailing partial line waits for its LF. With
// "A\r\nB\r\nC" and text "B", "B\r\n" comes back and "C" stays.
std::optional<std::string> PosixStream::takeLine(std::string_view text) {
    for (;;) {
        size_t end = received_.find('\n', lineCursor_);
        if (end == std::string::npos) return std::nullopt;
        std::string line = received_.substr(lineCursor_, end + 1 - lineCursor_);
        lineCursor_ = end + 1;
        if (line.find(text) != std::string::npos) return line;
    }
}

std::optional<std::string> PosixStream::waitForLine(std::string_view text, int timeoutMs) {
    std::optional<std::string> found;
    waitUntil([&] { return (found = takeLine(text)).has_value(); }, timeoutMs);
    return found;
}

std::optional<std::string> PosixStream::nextLine(int timeoutMs) {
    // An empty text is found in any line, so the first complete line is returned.
    return waitForLine("", timeoutMs);
}

bool PosixStream::waitForClose(int timeoutMs) {
    return waitUntil([&] { return peerClosed_; }, timeoutMs);
}

void PosixStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void PosixStream::resetConnection() {
    if (fd_ < 0) return;
    // Linger on with a zero timeout makes close() send a reset and drop unsent data.
    linger abortive{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close();
}

}  // namespace quib::test
