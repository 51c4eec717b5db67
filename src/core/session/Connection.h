#pragma once
// The TCP connection to the IRC server: the socket and its TLS layer, its state from the first
// attempt to the end, and the order of what happens between.  The parts have classes of their
// own: the addresses tried (ServerAddresses), the security of each attempt (SecurityPolicy),
// the lines going out (SendQueue) and coming in (LineReader), and the reconnection after a loss
// (Reconnection).
// It knows nothing of channels or commands: the session (MainSock) hears of its life and its
// lines through ConnectionEvents.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform/HostLookup.h"
#include "core/platform/IpAddress.h"
#include "core/session/LineReader.h"
#include "core/session/Reconnection.h"
#include "core/session/SecurityPolicy.h"
#include "core/session/SendQueue.h"
#include "core/session/ServerAddresses.h"

namespace quib {

class CertificatePrompter;
class LineStore;
class Prompter;
class Socket;
class TlsStream;
class TlsTrust;
struct TlsPeerCertificate;

// ReconnectWait: the connection was lost without the user asking; the channel windows are kept
// and the next attempt waits for its second (see reconnectSecondsLeft).  LookingUp: the
// server's name is being looked up (Connecting follows with its addresses).
enum class ConnectionState { Idle, Connecting, Connected, ReconnectWait, LookingUp };

class ConnectionEvents {
public:
    virtual ~ConnectionEvents() = default;
    // A fresh socket is about to be used: what belonged to the last connection is forgotten.
    virtual void connectionStarting() = 0;
    // The connect finished: the registration goes out now (before anything queued earlier).
    virtual void connected() = 0;
    // One complete line (CR LF included, nothing after a NUL).
    virtual void lineReceived(std::string_view line) = 0;
    // The lines of one read have been handed on.
    virtual void readDone() = 0;
    // Lines written before the connection existed (whole CR LF lines), once the registration
    // went out: true when the session took them, else they follow at once.
    virtual bool takeEarlyOutput(std::string_view /*lines*/) { return false; }
    // The connection has ended; `lost`: not by the user's wish after a welcome (or during the
    // reconnection), so the windows stay and another attempt follows.
    virtual void connectionEnded(bool lost) = 0;
};

class Connection : public QObject {
    Q_OBJECT
public:
    // The buffers: one read of at most 8192 bytes; a line of at most 8191 bytes
    // (received or formatted to send).  The output queue starts at 65,535 bytes and may grow
    // (see SendQueue).
    static constexpr int kChunkSize = LineReader::kChunkSize;
    // Longest stretch of reading before the event loop gets a turn (see LineReader).
    static constexpr std::chrono::milliseconds kReadSlice = LineReader::kReadSlice;
    // A slice's clock is looked at after every this many lines.
    static constexpr unsigned kLinesPerClockRead = LineReader::kLinesPerClockRead;
    static constexpr int kLineCapacity = LineReader::kLineCapacity;
    static_assert(SendQueue::kLineCapacity == kLineCapacity, "one line bound both ways");
    static constexpr int kRecvBufferSize = SendQueue::kStartCapacity;

    Connection(ConnectionEvents& events, Prompter& prompter, LineStore& statusLog,
               QObject* parent = nullptr);
    ~Connection() override;  // neither sends QUIT nor waits
    // No more events: the socket closes and the reconnection clock stops.
    void shutDown();
    // The program ends: the line (QUIT) goes out with whatever still waits, and the server gets
    // up to `wait` to close the connection, so the others read our words and not a lost link.
    void sayGoodbye(std::string_view line, std::chrono::milliseconds wait);

    // Whether the next connects (and their reconnections) speak TLS, with our certificate
    // (PEM with its key, "" for none).
    void setSecurity(bool useTls, std::string certFile) {
        security_.setSecurity(useTls, std::move(certFile));
    }
    bool secure() const { return security_.useTls(); }
    // Where pinned certificates and transport policies are kept (certs.ini); without it only
    // certificates that verify are accepted.
    void useTrustFile(const QString& certsIniPath) { security_.useTrustFile(certsIniPath); }
    void setCertificatePrompter(CertificatePrompter* prompter) {
        security_.setCertificatePrompter(prompter);
    }
    TlsTrust* tlsTrust() const { return security_.trust(); }
    // A server's strict transport security policy, as its capability list announced it.  On a
    // plain connection a port means: leave at once and come back over TLS on that port (true
    // when that is under way).  On a secure one a duration keeps the policy for this host for
    // that many seconds (0 forgets it); while it holds, this host is never spoken to in plain.
    bool applyStsPolicy(std::optional<uint16_t> port, std::optional<int64_t> durationSeconds);
    // Leaves a plain connection and connects again over TLS to the same host on `port`.  A
    // welcomed one says goodbye first and is handled as a lost one: its windows wait offline
    // and their channels are joined again after the secure welcome.
    bool upgradeToTls(uint16_t port);
    // The clock policies are kept by, in seconds since the epoch; tests set their own.
    void setWallClock(std::function<int64_t()> clock) { security_.setWallClock(std::move(clock)); }
    // TLS on the connection now (set, or forced by a policy).
    bool secureNow() const { return tls_ != nullptr; }
    // A fresh unconnected socket; false (after its message box) when one cannot be made.
    bool CreateSocket();
    // Starts a non-blocking connect to the host: an address in text at once, a name once its
    // lookup (on a thread of its own, state LookingUp) has found its addresses, which are then
    // tried in turn.  False when it cannot be started (the reason was shown or logged); a
    // lookup's failure comes later, as the state Idle (or the next wait of a reconnection).
    bool StartConnect(const std::string& host, const std::string& port);
    // The blocking lookup run for a server's name (resolveAllAddresses unless a test wants a
    // slow one or addresses of its own).
    void setAddressLookup(AddressLookup lookup) { addresses_.setLookup(std::move(lookup)); }
    const AddressLookup& addressLookup() const { return addresses_.lookup(); }
    // How long a connect may go unanswered before the server's next address is tried (3 s
    // unless a test wants another).  The last address waits for the system's own time-out.
    static constexpr std::chrono::seconds kAddressAnswerWait = ServerAddresses::kAnswerWait;
    void setAddressAnswerWait(std::chrono::milliseconds wait) { addresses_.setAnswerWait(wait); }
    // The user's "접속끊기" (after the QUIT line) and "접속취소": the connection ends for good
    // and a waiting reconnection is cancelled.
    void endByUser();
    ConnectionState state() const { return state_; }
    // The server of the last StartConnect (the one connected to, or being reached).
    const std::string& serverHost() const { return lastHost_; }
    const std::string& serverPort() const { return lastPort_; }
    // Seconds until the next attempt while the state is ReconnectWait.
    int reconnectSecondsLeft() const { return reconnection_.secondsLeft(); }
    void setTicker(SecondTicker* ticker) { reconnection_.setTicker(ticker); }
    void setReadSlice(std::chrono::milliseconds slice) { reader_.setReadSlice(slice); }
    // The line being handled opened a window: the reading stops after it and goes on after
    // `pause`, so that the window is laid out and painted in turns of its own instead of
    // together with the next ones (outside a read slice it changes nothing).
    void yieldAfterLine(std::chrono::milliseconds pause) { reader_.yieldAfterLine(pause); }
    // How long a connected server may take to welcome us before the attempt ends (60 s unless
    // a test wants another).
    static constexpr std::chrono::seconds kRegistrationTimeout = Reconnection::kRegistrationTimeout;
    void setRegistrationTimeout(std::chrono::milliseconds timeout) {
        reconnection_.setRegistrationTimeout(timeout);
    }

    // ---- registration ----
    // The server welcomed us: true when this ends a reconnection (the channels are joined
    // again).
    bool welcomed();
    bool registered() const { return registered_; }
    // The reason this connection is ending (ERROR or KILL words), when none is known yet.
    void setEndReason(std::string_view reason);

    // ---- sending ----
    // Writes the line, or queues what the socket refuses.  See IrcServer::sendLine.
    void sendLine(std::string_view line) { output_.send(line); }
    bool canSend() const { return output_.canSend(); }
    const std::string& pendingOutput() const { return output_.pending(); }
    // The pace of lines to the server (see SendPacer); zero sends everything at once.
    void setSendInterval(std::chrono::milliseconds interval) { output_.setInterval(interval); }
    std::chrono::milliseconds sendInterval() const { return output_.interval(); }
    // Lines kept back by the pace, and the user's wish to give up the ones not yet sent
    // (returns how many).
    size_t linesWaiting() const { return output_.waiting(); }
    size_t dropWaitingLines() { return output_.dropWaiting(); }
    // The local IPv4 address of the connected socket (host order), 0 without a connection.
    uint32_t localAddress() const;
    // The same for either family (IPv4 0.0.0.0 without a connection).
    IpAddress localIpAddress() const;

    // ---- receiving ----
    // Received bytes: complete CR LF lines are handed on.
    void SplitLines(const char* data, size_t length) { reader_.feed(data, length); }
    // Handing on lines: a handler may be further up the stack.
    bool cutting() const { return reader_.cutting(); }
    // Ends the connection once the caller (perhaps a window the end destroys) has returned.
    void endConnectionLater(const char* noteUtf8);

signals:
    void stateChanged(quib::ConnectionState state);
    // Every second of a reconnection wait, with the seconds left.
    void reconnectCountdown(int secondsLeft);
    // The number of lines the pace keeps back changed.
    void linesWaitingChanged(int count);

private:
    void onSocketEvent(int event, int error);
    // The lines of one read have been handed on: an end that waited for them comes now.
    void afterCut();
    void handleLine(std::string_view line);
    void FlushPending();
    void ResetConnection();
    void setState(ConnectionState state);
    // The output queue outgrew its bound.
    void onOutputOverflow();
    void onConnected();
    void onConnectFailed(int error);
    void onAddressesFound(std::vector<IpAddress> addresses);
    // tell: the status window hears which address is tried (not for a server given as one).
    bool connectToAddresses(std::vector<IpAddress> addresses, bool tell);
    // A connect to one address, on a fresh socket unless the present one is still unused.
    int connectSocketTo(const IpAddress& address, uint16_t port);
    bool makeSocket();
    void noteErrorLine(std::string_view line);
    void showException(const char* what);
    void scheduleReconnect();
    void reconnectNow();
    void onRegistrationTimeout();
    void startTls(const std::string& host);
    void onCertificate(const TlsPeerCertificate& certificate);
    void onTlsFailed(int error);
    int64_t transportSend(const char* data, int64_t length);
    int64_t transportRecv(char* buffer, int64_t length);

    ConnectionEvents& events_;
    Prompter& prompter_;
    LineStore& statusLog_;
    std::unique_ptr<Socket> socket_;
    std::unique_ptr<TlsStream> tls_;  // over socket_ on a secure connection; goes first
    SecurityPolicy security_;
    uint16_t activePort_ = 0;     // the port of the attempt under way (a policy may change it)
    bool secureAttempt_ = false;  // the attempt under way speaks TLS (each address's socket)
    std::string tlsHost_;         // the name its certificate must carry
    bool socketUsed_ = false;     // a connect was started on socket_
    ConnectionState state_ = ConnectionState::Idle;
    ServerAddresses addresses_;

    // While a line is being handed on (the reader is cutting), a handler may run a nested
    // event loop (a modal box): an end of the connection then waits (resetPending_) until the
    // handing on has returned, so that no handler finds its windows gone.
    bool resetPending_ = false;
    uint64_t connectionSerial_ = 0;  // grows with every fresh socket

    bool registered_ = false;
    // userEnding_ marks the user's own disconnect or cancel.
    bool userEnding_ = false;
    std::string endReason_;  // ERROR or KILL words of the connection that is ending
    std::string lastHost_;   // what StartConnect was given last: the reconnection's server
    std::string lastPort_;
    Reconnection reconnection_;

    LineReader reader_;
    SendQueue output_;

public:
    // The reason of the connection that is ending, for its last lines.
    const std::string& endReason() const { return endReason_; }
};

}  // namespace quib
