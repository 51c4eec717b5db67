/*
 * Gives a non-blocking Linux TCP socket the event and error model of Windows Sockets: errno values
 * are mapped to WsaError codes, and readiness from two QSocketNotifiers is turned into FD_ACCEPT,
 * FD_CONNECT, FD_READ, FD_WRITE and FD_CLOSE calls on one handler. `mode_` moves from Idle to
 * Connecting and Connected, or to Listening, and ends at Closed. A read event the handler leaves
 * unconsumed pauses the read notifier until recv, accept or recvIntoFile rearms it, so
 * level-triggered readiness cannot spin. The write notifier fires once per arming, which happens
 * after a connect and after a send that would block. `alive_` lets a callback find out that the
 * handler destroyed the socket.
 */
#include "core/platform/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/platform/DescriptorWrite.h"

namespace quib {

// Unlisted values fall through unchanged, so an unmapped errno comes back as itself; for example
// EINPROGRESS from a non-blocking connect reads as WouldBlock.
int wsaErrorFromErrno(int err) {
    switch (err) {
        case 0:
            return WsaError::NoError;
        case EINTR:
            return WsaError::Intr;
        case EACCES:
        case EPERM:
            return WsaError::Access;
        case EFAULT:
            return WsaError::Fault;
        case EINVAL:
            return WsaError::Inval;
        case EMFILE:
        case ENFILE:
            return WsaError::MFile;
#if EAGAIN != EWOULDBLOCK
        // Compiled only where the two constants differ; where they are equal, a second case label
        // with the same value would not compile.
        case EWOULDBLOCK:
#endif
        case EAGAIN:
        case EINPROGRESS:
            return WsaError::WouldBlock;
        case EALREADY:
            return WsaError::Already;
        case ENOTSOCK:
        case EBADF:
            return WsaError::NotSock;
        case EAFNOSUPPORT:
            return WsaError::AfNoSupport;
        case EADDRINUSE:
            return WsaError::AddrInUse;
        case EADDRNOTAVAIL:
            return WsaError::AddrNotAvail;
        case ENETDOWN:
            return WsaError::NetDown;
        case ENETUNREACH:
            return WsaError::NetUnreach;
        case ECONNABORTED:
            return WsaError::ConnAborted;
        case ECONNRESET:
        case EPIPE:
            return WsaError::ConnReset;
        case ENOBUFS:
        case ENOMEM:
            return WsaError::NoBufs;
        case EISCONN:
            return WsaError::IsConn;
        case ENOTCONN:
            return WsaError::NotConn;
        case ETIMEDOUT:
            return WsaError::TimedOut;
        case ECONNREFUSED:
            return WsaError::ConnRefused;
        case EHOSTUNREACH:
            return WsaError::HostUnreach;
        default:
            return err;
    }
}

namespace {
// The storage is large enough for either family; `length` tells connect and bind how much of it to
// read.
struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

SocketAddress makeAddress(const IpAddress& address, uint16_t port) {
    SocketAddress sa;
    if (address.v6) {
        auto* six = reinterpret_cast<sockaddr_in6*>(&sa.storage);
        six->sin6_family = AF_INET6;
        std::memcpy(&six->sin6_addr, address.ipv6.data(), 16);
        six->sin6_port = htons(port);
        sa.length = sizeof(sockaddr_in6);
    } else {
        auto* four = reinterpret_cast<sockaddr_in*>(&sa.storage);
        four->sin_family = AF_INET;
        // IpAddress holds IPv4 in host order; sockaddr_in wants network order.
        four->sin_addr.s_addr = htonl(address.ipv4);
        four->sin_port = htons(port);
        sa.length = sizeof(sockaddr_in);
    }
    return sa;
}

IpAddress addressOf(const sockaddr_storage& storage) {
    if (storage.ss_family == AF_INET6) {
        std::array<uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), &reinterpret_cast<const sockaddr_in6&>(storage).sin6_addr, 16);
        return IpAddress::fromIPv6(bytes);
    }
    if (storage.ss_family == AF_INET)
        return IpAddress::fromIPv4(
            ntohl(reinterpret_cast<const sockaddr_in&>(storage).sin_addr.s_addr));
    // Any family other than the two gives a default IpAddress, just as portOf gives 0.
    return {};
}

uint16_t portOf(const sockaddr_storage& storage) {
    if (storage.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(storage).sin6_port);
    if (storage.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(storage).sin_port);
    return 0;
}

int openDescriptor(Socket::Family family) {
    return ::socket(family == Socket::Family::IPv6 ? AF_INET6 : AF_INET,
                    SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}
}  // namespace

Socket::Socket(QObject* parent) : Socket(Family::IPv4, parent) {}

Socket::Socket(Family family, QObject* parent)
    : QObject(parent), family_(family), alive_(std::make_shared<bool>(true)) {
    fd_ = openDescriptor(family);
    if (fd_ < 0) lastError_ = wsaErrorFromErrno(errno);
    // With IPV6_V6ONLY off, an IPv6 socket can also reach IPv4 peers through mapped addresses; a
    // failure of the option is ignored.
    if (fd_ >= 0 && family == Family::IPv6) {
        int off = 0;
        ::setsockopt(fd_, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
}

Socket::Socket(int fd, Family family, Adopted)
    : family_(family), alive_(std::make_shared<bool>(true)) {
    adopt(fd, Mode::Connected);
}

// A socket that has not been used yet takes a descriptor of the family an address needs.
bool Socket::takeFamily(Family family) {
    // A descriptor of the wanted family is kept as it is, whatever the mode.
    if (fd_ >= 0 && family == family_) return true;
    // Only a socket that has not connected or listened may swap its descriptor.
    if (mode_ != Mode::Idle) return false;
    // The notifiers watch the old descriptor number, so they go before that number is closed and
    // reused.
    delete readNotifier_;
    delete writeNotifier_;
    readNotifier_ = nullptr;
    writeNotifier_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    // A temporary Socket reuses the constructor, IPV6_V6ONLY included; setting its fd_ to -1 keeps
    // its destructor from closing the descriptor taken from it.
    Socket fresh(family);
    fd_ = fresh.fd_;
    lastError_ = fresh.lastError_;
    fresh.fd_ = -1;
    family_ = family;
    return fd_ >= 0;
}

Socket::~Socket() {
    *alive_ = false;
    close();
}

void Socket::setEventHandler(EventHandler handler) {
    handler_ = std::move(handler);
}

void Socket::makeNotifiers() {
    // Notifiers are made once per descriptor and start disabled; each caller enables what its mode
    // needs.
    if (readNotifier_) return;
    readNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    readNotifier_->setEnabled(false);
    connect(readNotifier_, &QSocketNotifier::activated, this, &Socket::onReadable);
    writeNotifier_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
    writeNotifier_->setEnabled(false);
    connect(writeNotifier_, &QSocketNotifier::activated, this, &Socket::onWritable);
}

void Socket::adopt(int fd, Mode mode) {
    fd_ = fd;
    mode_ = mode;
    makeNotifiers();
    readNotifier_->setEnabled(true);
    // An accepted socket owes its owner one WRITE, like a freshly connected one.
    setWriteWatch(true);
}

int Socket::connectTo(uint32_t ipv4, uint16_t port) {
    return connectTo(IpAddress::fromIPv4(ipv4), port);
}

int Socket::connectTo(const IpAddress& address, uint16_t port) {
    // A closed socket has no descriptor and is not Idle; an Idle one whose descriptor could not be
    // made still gets a fresh try in takeFamily.
    if (fd_ < 0 && mode_ != Mode::Idle) return lastError_ = WsaError::NotSock;
    if (!takeFamily(address.v6 ? Family::IPv6 : Family::IPv4))
        return lastError_ = lastError_ ? lastError_ : WsaError::AfNoSupport;
    const SocketAddress sa = makeAddress(address, port);
    int rc = ::connect(fd_, sa.get(), sa.length);
    int err = rc == 0 ? 0 : errno;
    // EINTR is treated like EINPROGRESS, because the connect goes on in the background either way.
    if (rc != 0 && err != EINPROGRESS && err != EINTR) return lastError_ = wsaErrorFromErrno(err);
    // Even a connect that completed at once reports CONNECT and WRITE through the event loop,
    // so the owner has a single path into the connected state.
    mode_ = Mode::Connecting;
    closeDelivered_ = false;
    makeNotifiers();
    // Reads stay off until onWritable sees that the connect has completed.
    readNotifier_->setEnabled(false);
    setWriteWatch(true);
    if (rc == 0) return 0;
    // As with Winsock, a connect still under way reports WouldBlock, and FD_CONNECT follows.
    return lastError_ = WsaError::WouldBlock;
}

int Socket::bindTo(uint32_t ipv4, uint16_t port) {
    return bindTo(IpAddress::fromIPv4(ipv4), port);
}

int Socket::bindTo(const IpAddress& address, uint16_t port) {
    if (fd_ < 0 && mode_ != Mode::Idle) return lastError_ = WsaError::NotSock;
    if (!takeFamily(address.v6 ? Family::IPv6 : Family::IPv4))
        return lastError_ = lastError_ ? lastError_ : WsaError::AfNoSupport;
    const SocketAddress sa = makeAddress(address, port);
    if (::bind(fd_, sa.get(), sa.length) != 0) return lastError_ = wsaErrorFromErrno(errno);
    return 0;
}

int Socket::listen(int backlog) {
    if (fd_ < 0) return lastError_ = WsaError::NotSock;
    if (::listen(fd_, backlog) != 0) return lastError_ = wsaErrorFromErrno(errno);
    mode_ = Mode::Listening;
    makeNotifiers();
    readPaused_ = false;
    readNotifier_->setEnabled(true);
    // A listener's readiness is reported only through the read notifier.
    setWriteWatch(false);
    return 0;
}

std::unique_ptr<Socket> Socket::accept(int* error) {
    // Marking the read taken and rearming before the checks means a paused listener is watched
    // again even when this accept fails.
    readTaken_ = true;
    rearmRead();
    if (fd_ < 0) {
        if (error) *error = WsaError::NotSock;
        return nullptr;
    }
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
        lastError_ = wsaErrorFromErrno(errno);
        if (error) *error = lastError_;
        return nullptr;
    }
    if (error) *error = 0;
    // The accepted socket keeps the listener's family and starts out Connected, owing its owner
    // one FD_WRITE.
    return std::unique_ptr<Socket>(new Socket(fd, family_, Adopted{}));
}

int64_t Socket::send(const char* data, int64_t len) {
    if (fd_ < 0) {
        lastError_ = WsaError::NotSock;
        return -1;
    }
    if (len <= 0) return 0;
    // With MSG_NOSIGNAL, a vanished peer gives EPIPE, which maps to ConnReset, instead of raising
    // SIGPIPE.
    ssize_t n = ::send(fd_, data, size_t(len), MSG_NOSIGNAL);
    if (n >= 0) return n;
    int err = errno;
    lastError_ = wsaErrorFromErrno(err);
    // As with Winsock, a send that would block arms exactly one FD_WRITE for when the buffer
    // drains.
    if ((err == EAGAIN || err == EWOULDBLOCK) && mode_ == Mode::Connected && !closeDelivered_)
        setWriteWatch(true);
    return -1;
}

int64_t Socket::sendFile(int fileDescriptor, uint64_t offset, int64_t len) {
    if (fd_ < 0) {
        lastError_ = WsaError::NotSock;
        return -1;
    }
    if (len <= 0) return 0;
    off_t from = off_t(offset);
    // sendfile has no MSG_NOSIGNAL: a peer gone away would raise SIGPIPE and end the program.
    // The signal is held back for the call and a SIGPIPE it raised is taken off again.
    sigset_t pipeSignal;
    sigset_t before;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE that was already pending came from elsewhere and is left for the program to
    // receive.
    const bool pipeWasPending = sigismember(&pending, SIGPIPE) == 1;
    const ssize_t n = ::sendfile(fd_, fileDescriptor, &from, size_t(len));
    const int err = errno;
    // The kernel may raise it also when it took part of the bytes before the peer was gone.
    sigpending(&pending);
    if (!pipeWasPending && sigismember(&pending, SIGPIPE) == 1) {
        const timespec noWait{};
        // A zero timeout takes the signal raised by this call without waiting; EINTR only repeats
        // the attempt.
        while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (n >= 0) return n;
    // These errors mean sendfile cannot serve this file or socket, so they are reported as
    // OpNotSupp rather than as a socket error.
    if (err == EINVAL || err == ENOSYS || err == EOVERFLOW || err == EIO) {
        lastError_ = WsaError::OpNotSupp;
        return -1;
    }
    lastError_ = wsaErrorFromErrno(err);
    if ((err == EAGAIN || err == EWOULDBLOCK) && mode_ == Mode::Connected && !closeDelivered_)
        setWriteWatch(true);
    return -1;
}

int64_t Socket::recv(char* buffer, int64_t len) {
    if (fd_ < 0) {
        lastError_ = WsaError::NotSock;
        return -1;
    }
    readTaken_ = true;
    rearmRead();
    // A negative length asks for 0 bytes.
    ssize_t n = ::recv(fd_, buffer, size_t(len > 0 ? len : 0), 0);
    if (n >= 0) return n;
    int err = errno;
    lastError_ = wsaErrorFromErrno(err);
    // The kernel reports a reset only once; keep it for the CLOSE that follows.
    if (err == ECONNRESET) pendingCloseError_ = WsaError::ConnReset;
    return -1;
}

Socket::FileReceipt Socket::recvIntoFile(int fileDescriptor, int64_t len) {
    FileReceipt receipt;
    if (fd_ < 0) {
        lastError_ = WsaError::NotSock;
        receipt.taken = -1;
        return receipt;
    }
    // The pipe is opened on first use and kept for later calls.
    if (splicePipe_[0] < 0 && !openSplicePipe()) {
        lastError_ = WsaError::OpNotSupp;
        receipt.taken = -1;
        return receipt;
    }
    readTaken_ = true;
    rearmRead();
    // The pipe is empty here (every call empties it), so the socket's side never waits on it.
    const ssize_t n = ::splice(fd_, nullptr, splicePipe_[1], nullptr,
                               size_t(std::clamp<int64_t>(len, 0, splicePipeSize_)),
                               SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
    if (n < 0) {
        const int err = errno;
        // The socket's own states read as recv() reports them; any other failure is the
        // kernel declining the move (no splice here, a filter that forbids it), and recv()
        // takes over, to tell of whatever else is wrong.
        const bool socketState = err == EAGAIN || err == EWOULDBLOCK || err == EINTR ||
                                 err == ECONNRESET || err == ENOTCONN || err == ETIMEDOUT;
        lastError_ = socketState ? wsaErrorFromErrno(err) : WsaError::OpNotSupp;
        if (err == ECONNRESET) pendingCloseError_ = WsaError::ConnReset;
        receipt.taken = -1;
        return receipt;
    }
    receipt.taken = n;
    receipt.written = drainPipeInto(fileDescriptor, n, receipt);
    // What could not be written must not reach the file later, after bytes that came after it.
    if (receipt.written < n) closeSplicePipe();
    return receipt;
}

// Moves `length` bytes from the pipe into the file; returns how many reached it.
int64_t Socket::drainPipeInto(int fileDescriptor, int64_t length, FileReceipt& receipt) {
    int64_t written = 0;
    // Splicing goes on until every byte has arrived or the file turns out to refuse splice; EINTR
    // only retries.
    while (written < length && !receipt.fileTakesNoSplice) {
        const ssize_t k = ::splice(splicePipe_[0], nullptr, fileDescriptor, nullptr,
                                   size_t(length - written), SPLICE_F_MOVE);
        if (k > 0) {
            written += k;
        } else if (k < 0 && errno == EINTR) {
            continue;
        } else if (k < 0 && (errno == EINVAL || errno == ENOSYS || errno == EPERM ||
                             errno == ESPIPE || errno == EOPNOTSUPP)) {
            // Opened to append, on a file system that cannot, or a filter that forbids it.
            receipt.fileTakesNoSplice = true;
        } else {
            // A splice that returns 0 from a pipe known to hold bytes is recorded as EIO.
            receipt.fileError = k < 0 ? errno : EIO;
            return written;
        }
    }
    // The file takes no splice: the bytes already in the pipe go the plain way.
    char block[64 * 1024];
    while (written < length) {
        const ssize_t got = ::read(splicePipe_[0], block,
                                   size_t(std::min<int64_t>(length - written, sizeof block)));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            receipt.fileError = got < 0 ? errno : EIO;
            return written;
        }
        int64_t done = 0;
        // A nonzero result from writeAll becomes fileError and ends the drain, after counting the
        // bytes it did write.
        receipt.fileError = writeAll(fileDescriptor, block, got, &done);
        written += done;
        if (receipt.fileError != 0) return written;
    }
    return written;
}

bool Socket::openSplicePipe() {
    if (::pipe2(splicePipe_, O_CLOEXEC) != 0) {
        splicePipe_[0] = splicePipe_[1] = -1;
        return false;
    }
    // Room for a whole block where the system allows it; the kernel's default (64 KiB) else.
    ::fcntl(splicePipe_[1], F_SETPIPE_SZ, 512 * 1024);
    splicePipeSize_ = ::fcntl(splicePipe_[1], F_GETPIPE_SZ);
    if (splicePipeSize_ <= 0) {
        closeSplicePipe();
        return false;
    }
    return true;
}

void Socket::closeSplicePipe() {
    for (int& end : splicePipe_) {
        if (end >= 0) ::close(end);
        end = -1;
    }
    splicePipeSize_ = 0;
}

int64_t Socket::bytesAvailable() const {
    if (fd_ < 0) return 0;
    int n = 0;
    // A failed query, like a closed socket, reports 0 bytes.
    if (::ioctl(fd_, FIONREAD, &n) != 0) return 0;
    return n;
}

void Socket::requestWrite() {
    // Asked for while not connected, or once CLOSE has gone out, this does nothing.
    if (mode_ == Mode::Connected && !closeDelivered_) setWriteWatch(true);
}

bool Socket::setReuseAddress(bool on) {
    int v = on ? 1 : 0;
    return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &v, sizeof v) == 0;
}

bool Socket::setSendBufferSize(int bytes) {
    return fd_ >= 0 && ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

uint16_t Socket::localPort() const {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return portOf(sa);
}

IpAddress Socket::localIpAddress() const {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
    return addressOf(sa);
}

IpAddress Socket::peerIpAddress() const {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (fd_ < 0 || ::getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
    return addressOf(sa);
}

uint32_t Socket::localAddress() const {
    // 0 when the address has no IPv4 form.
    return localIpAddress().asIPv4().value_or(0);
}

uint32_t Socket::peerAddress() const {
    return peerIpAddress().asIPv4().value_or(0);
}

void Socket::close() {
    // The notifiers go before the descriptor: a notifier on a closed descriptor would poll a
    // number the system may already have handed to someone else.
    delete readNotifier_;
    delete writeNotifier_;
    readNotifier_ = nullptr;
    writeNotifier_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Closed rather than Idle, so a later connectTo or bindTo returns NotSock.
    mode_ = Mode::Closed;
    closeSplicePipe();
}

// Blocks for at most `wait`: it sends what is pending, shuts down the write side, then reads and
// drops incoming bytes until the peer closes. It never closes the descriptor.
void Socket::finishGracefully(std::string_view pending, std::chrono::milliseconds wait) {
    if (fd_ < 0 || mode_ != Mode::Connected) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    auto remainingMs = [&deadline] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Clamped at 0 because a negative timeout would make poll wait forever.
        return int(std::max<int64_t>(0, left.count()));
    };
    while (!pending.empty() && remainingMs() > 0) {
        const ssize_t sent = ::send(fd_, pending.data(), pending.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            pending.remove_prefix(size_t(sent));
            continue;
        }
        // A hard send error gives up at once, without the shutdown.
        if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
        pollfd ready{fd_, POLLOUT, 0};
        ::poll(&ready, 1, remainingMs());
    }
    ::shutdown(fd_, SHUT_WR);
    char dropped[4096];
    while (remainingMs() > 0) {
        pollfd ready{fd_, POLLIN, 0};
        // A timeout or a poll error ends the wait.
        if (::poll(&ready, 1, remainingMs()) <= 0) return;
        const ssize_t received = ::recv(fd_, dropped, sizeof dropped, 0);
        if (received == 0) return;  // the peer has closed
        if (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;
    }
}

void Socket::setWriteWatch(bool on) {
    // Before the notifiers exist this does nothing.
    if (writeNotifier_) writeNotifier_->setEnabled(on);
}

void Socket::stopEvents() {
    if (readNotifier_) readNotifier_->setEnabled(false);
    setWriteWatch(false);
}

void Socket::rearmRead() {
    if (!readPaused_ || !readNotifier_) return;
    // A socket in any other mode stays unwatched until connect or listen enables it.
    if (mode_ != Mode::Connected && mode_ != Mode::Listening) return;
    if (closeDelivered_) return;
    readPaused_ = false;
    readNotifier_->setEnabled(true);
}

void Socket::deliver(int event, int error) {
    if (!handler_) return;
    // The handler may destroy this socket, and with it handler_: call a copy.
    EventHandler handler = handler_;
    handler(event, error);
}

void Socket::onReadable() {
    // The copy keeps the flag alive even when the handler destroys this socket.
    std::shared_ptr<bool> alive = alive_;
    if (mode_ == Mode::Listening) {
        readTaken_ = false;
        deliver(FD_ACCEPT, 0);
        if (!*alive || fd_ < 0) return;
        // Readiness is level-triggered: a connection the handler left waiting would fire again at
        // once, so the notifier pauses until accept rearms it.
        if (!readTaken_ && mode_ == Mode::Listening) {
            readPaused_ = true;
            readNotifier_->setEnabled(false);
        }
        return;
    }
    if (mode_ != Mode::Connected || closeDelivered_) {
        if (readNotifier_) readNotifier_->setEnabled(false);
        return;
    }
    char probe;
    // A one-byte peek tells data (more than 0), an orderly close (0) and an error (less than 0)
    // apart without consuming anything.
    ssize_t n = ::recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        readTaken_ = false;
        deliver(FD_READ, 0);
        if (!*alive || fd_ < 0) return;
        if (!readTaken_ && mode_ == Mode::Connected && !closeDelivered_) {
            readPaused_ = true;
            readNotifier_->setEnabled(false);
        }
        return;
    }
    int error = 0;
    if (n < 0) {
        int err = errno;
        if (err == EAGAIN || err == EWOULDBLOCK || err == EINTR) return;
        error = wsaErrorFromErrno(err);
    }
    // A reset already seen by recv wins over whatever the peek reports now.
    if (pendingCloseError_ != 0) error = pendingCloseError_;
    // The flag and stopEvents make CLOSE the last event: nothing is delivered after it, and send
    // and requestWrite stop arming FD_WRITE.
    closeDelivered_ = true;
    stopEvents();
    deliver(FD_CLOSE, error);
}

void Socket::onWritable() {
    // Each arming yields one call; send or requestWrite arms the next.
    setWriteWatch(false);
    if (mode_ == Mode::Connecting) {
        int err = 0;
        socklen_t len = sizeof err;
        // SO_ERROR holds the outcome of the non-blocking connect.
        if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err != 0) {
            // A failed connect reports once and then stays silent.
            mode_ = Mode::Idle;
            stopEvents();
            deliver(FD_CONNECT, wsaErrorFromErrno(err));
            return;
        }
        mode_ = Mode::Connected;
        readPaused_ = false;
        readNotifier_->setEnabled(true);
        // The WRITE owed after a connect comes on the next writable turn of the loop.
        setWriteWatch(true);
        deliver(FD_CONNECT, 0);
        return;
    }
    // FD_WRITE goes out only while connected and before CLOSE.
    if (mode_ == Mode::Connected && !closeDelivered_) deliver(FD_WRITE, 0);
}

}  // namespace quib
