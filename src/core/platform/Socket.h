#pragma once
// A non-blocking TCP socket whose events reach its owner on the UI thread, in the order and
// with the meaning of the Windows asynchronous-select model, which the connection and DCC
// code is written against.
//
//   READ     data is waiting; delivered again after the handler returns while unread data remains
//            and the handler called recv() (as with Windows, a READ the handler ignores is not
//            repeated until the next recv(), so an idle owner never spins; ACCEPT likewise)
//   WRITE    once after a connect succeeds or a socket is accepted, then only after a send
//            failed with would-block and space has come back
//   ACCEPT   a listening socket has a connection waiting
//   CONNECT  a non-blocking connect finished; error 0 or the failure
//   CLOSE    once, when the peer closed (after the last READ), or with an error on reset
//
// Error numbers are the Windows socket numbers (see WsaError), mapped from errno.
// A handler may close or delete the socket (or its owner) from inside an event.

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "core/platform/IpAddress.h"

class QSocketNotifier;

namespace quib {

enum SocketEvent : int { FD_READ = 1, FD_WRITE = 2, FD_ACCEPT = 8, FD_CONNECT = 16, FD_CLOSE = 32 };

namespace WsaError {
constexpr int NoError = 0;
constexpr int Intr = 10004;
constexpr int Access = 10013;
constexpr int Fault = 10014;
constexpr int Inval = 10022;
constexpr int MFile = 10024;
constexpr int WouldBlock = 10035;
constexpr int InProgress = 10036;
constexpr int Already = 10037;
constexpr int NotSock = 10038;
constexpr int OpNotSupp = 10045;
constexpr int AfNoSupport = 10047;
constexpr int AddrInUse = 10048;
constexpr int AddrNotAvail = 10049;
constexpr int NetDown = 10050;
constexpr int NetUnreach = 10051;
constexpr int ConnAborted = 10053;
constexpr int ConnReset = 10054;
constexpr int NoBufs = 10055;
constexpr int IsConn = 10056;
constexpr int NotConn = 10057;
constexpr int TimedOut = 10060;
constexpr int ConnRefused = 10061;
constexpr int HostUnreach = 10065;
constexpr int NotInitialised = 10093;
}  // namespace WsaError

// errno -> Windows socket error number (unknown values map to themselves + 10000 is avoided:
// they come back unchanged so that a message can still show them).
int wsaErrorFromErrno(int err);

class Socket : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(int event, int error)>;

    enum class Family { IPv4, IPv6 };

    // Creates a TCP/IPv4 socket.  On failure isValid() is false and lastError() tells why.
    explicit Socket(QObject* parent = nullptr);
    // A TCP socket of that family.  An IPv6 socket bound to :: also takes IPv4 connections
    // (as ::ffff:a.b.c.d) where the system allows it.
    explicit Socket(Family family, QObject* parent = nullptr);
    ~Socket() override;

    bool isValid() const { return fd_ >= 0; }
    int lastError() const { return lastError_; }
    int descriptor() const { return fd_; }

    // Events are delivered to this handler only (set it before connect/listen).
    void setEventHandler(EventHandler handler);

    // Starts a non-blocking connect.  Returns 0 when connected at once, WsaError::WouldBlock
    // when under way (CONNECT follows), or another error number.
    // Addresses and ports are in host byte order.
    int connectTo(uint32_t ipv4, uint16_t port);
    // The same for either family: a socket not yet connected, bound or listening takes a new
    // descriptor of the address's family first (so options set before are lost).
    int connectTo(const IpAddress& address, uint16_t port);

    int bindTo(uint32_t ipv4, uint16_t port);  // 0 or error number
    int bindTo(const IpAddress& address, uint16_t port);
    int listen(int backlog);  // 0 or error number
    // Takes one waiting connection; null with *error set when there is none.
    std::unique_ptr<Socket> accept(int* error = nullptr);

    // Returns the bytes taken (possibly fewer than len), or -1 with lastError() set
    // (WsaError::WouldBlock when the socket is full; WRITE follows when space comes back).
    int64_t send(const char* data, int64_t len);
    // Up to `len` bytes of an open file from `offset` on, straight from the kernel's cache to
    // the socket (no copy through this process): as send(), and 0 at the end of the file.
    // -1 with WsaError::OpNotSupp when the kernel cannot do it for this file (read and send).
    int64_t sendFile(int fileDescriptor, uint64_t offset, int64_t len);
    // Returns bytes read, 0 at end of stream, or -1 with lastError() set.
    int64_t recv(char* buffer, int64_t len);
    // What recvIntoFile did: the bytes taken from the socket (as recv() returns them) and how
    // many of them are in the file; fewer only when writing failed, `fileError` then the errno.
    struct FileReceipt {
        int64_t taken = 0;
        int64_t written = 0;
        int fileError = 0;
        bool fileTakesNoSplice = false;  // written the plain way: recv() and write from now on
    };
    // Up to `len` bytes that have arrived, straight into an open file at its offset through a
    // pipe in the kernel (no copy through this process).  `taken` -1 with lastError() as
    // recv() sets it, and WsaError::OpNotSupp when the kernel cannot do it for this socket
    // (recv() and write instead).
    FileReceipt recvIntoFile(int fileDescriptor, int64_t len);
    int64_t bytesAvailable() const;
    // Asks for a WRITE as soon as a connected socket takes data again, even though no send
    // failed: a writer that stopped on a budget of its own (to let the windows paint) resumes
    // there, after the other events of the loop.
    void requestWrite();

    bool setReuseAddress(bool on);
    bool setSendBufferSize(int bytes);
    uint16_t localPort() const;
    // IPv4 addresses (of an IPv6 socket: the one a v4-mapped address stands for, else 0).
    uint32_t localAddress() const;  // 0 when unbound
    uint32_t peerAddress() const;
    IpAddress localIpAddress() const;
    IpAddress peerIpAddress() const;
    Family family() const { return family_; }

    // Closes the descriptor; no event is delivered afterwards.
    void close();
    // The last words on a connected socket, outside the event loop: writes `pending`, ends our
    // side of the stream and waits, up to `wait` in all, for the peer to close; what arrives
    // meanwhile is dropped.  For the moment the program ends.
    void finishGracefully(std::string_view pending, std::chrono::milliseconds wait);

private:
    enum class Mode { Idle, Connecting, Connected, Listening, Closed };
    struct Adopted {};
    Socket(int fd, Family family, Adopted);
    void makeNotifiers();
    void rearmRead();
    void stopEvents();
    void onReadable();
    void onWritable();
    void deliver(int event, int error);
    void setWriteWatch(bool on);
    bool openSplicePipe();
    void closeSplicePipe();
    int64_t drainPipeInto(int fileDescriptor, int64_t length, FileReceipt& receipt);
    void adopt(int fd, Mode mode);
    bool takeFamily(Family family);

    Family family_ = Family::IPv4;

    int fd_ = -1;
    int lastError_ = 0;
    Mode mode_ = Mode::Idle;
    bool closeDelivered_ = false;
    bool readTaken_ = false;     // recv()/accept() called since the last READ/ACCEPT
    bool readPaused_ = false;    // read notifier off until the next recv()/accept()
    int pendingCloseError_ = 0;  // a reset seen by recv(), reported with CLOSE
    int splicePipe_[2] = {-1, -1};  // recvIntoFile's way to the file: read end, write end
    int64_t splicePipeSize_ = 0;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    EventHandler handler_;
    std::shared_ptr<bool> alive_;
};

}  // namespace quib
