#pragma once
// The TCP connection to the IRC server: the socket and its state, the send queue, the received
// stream cut into lines and handed on in slices of time, and the reconnection after a loss.
// It knows nothing of channels or commands: the session (MainSock) hears of its life and its
// lines through ConnectionEvents.
#include <QObject>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/irc/LineSplitter.h"
#include "core/session/ReconnectBackoff.h"
#include "core/session/SecondTicker.h"

namespace quib {

class LineStore;
class Prompter;
class Socket;

// ReconnectWait: the connection was lost without the user asking; the channel windows are kept
// and the next attempt waits for its second (see reconnectSecondsLeft).
enum class ConnectionState { Idle, Connecting, Connected, ReconnectWait };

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
    // The connection has ended; `lost`: not by the user's wish after a welcome (or during the
    // reconnection), so the windows stay and another attempt follows.
    virtual void connectionEnded(bool lost) = 0;
};

class Connection : public QObject {
    Q_OBJECT
public:
    // The description's buffers: one read of at most 8192 bytes; a line of at most 8191 bytes
    // (received or formatted to send).  The output queue starts at 65,535 bytes and may grow
    // (see kPendingOutputLimit).
    static constexpr int kChunkSize = 8192;
    // Longest stretch of reading before the event loop gets a turn: below a frame of the
    // screen, so the windows stay lively under a flood.  Our choice.
    static constexpr std::chrono::milliseconds kReadSlice{10};
    static constexpr int kLineCapacity = 8192;
    static constexpr int kRecvBufferSize = 65535;

    Connection(ConnectionEvents& events, Prompter& prompter, LineStore& statusLog,
               QObject* parent = nullptr);
    ~Connection() override;  // neither sends QUIT nor waits
    // No more events: the socket closes and the reconnection clock stops.
    void shutDown();
    // The program ends: the line (QUIT) goes out with whatever still waits, and the server gets
    // up to `wait` to close the connection, so the others read our words and not a lost link.
    void sayGoodbye(std::string_view line, std::chrono::milliseconds wait);

    // A fresh unconnected socket; false (after its message box) when one cannot be made.
    bool CreateSocket();
    // Resolves the host and starts a non-blocking connect; false when it cannot be started
    // (the reason was shown or logged).
    bool StartConnect(const std::string& host, const std::string& port);
    // The user's "접속끊기" (after the QUIT line) and "접속취소": the connection ends for good
    // and a waiting reconnection is cancelled.
    void endByUser();
    ConnectionState state() const { return state_; }
    // The server of the last StartConnect (the one connected to, or being reached).
    const std::string& serverHost() const { return lastHost_; }
    const std::string& serverPort() const { return lastPort_; }
    // Seconds until the next attempt while the state is ReconnectWait.
    int reconnectSecondsLeft() const { return waitLeft_; }
    void setTicker(SecondTicker* ticker);
    void setReadSlice(std::chrono::milliseconds slice) { readSlice_ = slice; }
    // How long a connected server may take to welcome us before the attempt ends (60 s unless
    // a test wants another).
    static constexpr std::chrono::seconds kRegistrationTimeout{60};
    void setRegistrationTimeout(std::chrono::milliseconds timeout);

    // ---- registration ----
    // The server welcomed us: true when this ends a reconnection (the channels are joined
    // again).
    bool welcomed();
    bool registered() const { return registered_; }
    // The reason this connection is ending (ERROR or KILL words), when none is known yet.
    void setEndReason(std::string_view reason);

    // ---- sending ----
    // Writes the line, or queues what the socket refuses.  See IrcServer::sendLine.
    void sendLine(std::string_view line);
    bool canSend() const { return canSend_; }
    const std::string& pendingOutput() const { return pendingOutput_; }
    // The local IPv4 address of the connected socket (host order), 0 without a connection.
    uint32_t localAddress() const;

    // ---- receiving ----
    // Received bytes: complete CR LF lines are handed on.
    void SplitLines(const char* data, size_t length);
    // Handing on lines: a handler may be further up the stack.
    bool cutting() const { return splitter_.cutting(); }
    // Ends the connection once the caller (perhaps a window the end destroys) has returned.
    void endConnectionLater(const char* noteUtf8);

signals:
    void stateChanged(quib::ConnectionState state);
    // Every second of a reconnection wait, with the seconds left.
    void reconnectCountdown(int secondsLeft);

private:
    void onSocketEvent(int event, int error);
    void OnReadable();
    void afterCut();
    // The lines a spent slice left waiting go on (all of them when no slice runs, as when the
    // connection ends).
    void resumeHeldLines();
    void handleLine(std::string_view line);
    void FlushPending();
    void ResetConnection();
    void setState(ConnectionState state);
    void writeLine(const char* data, size_t length);
    void queueOutput(const char* data, size_t length);
    void onConnected();
    void onConnectFailed(int error);
    void noteDroppedLine(size_t length);
    void noteErrorLine(std::string_view line);
    void showException(const char* what);
    void scheduleReconnect();
    void onReconnectTick();
    void reconnectNow();
    void stopReconnecting();
    void onRegistrationTimeout();

    ConnectionEvents& events_;
    Prompter& prompter_;
    LineStore& statusLog_;
    std::unique_ptr<Socket> socket_;
    ConnectionState state_ = ConnectionState::Idle;

    std::array<char, kChunkSize> recvChunk_{};
    std::array<char, kLineCapacity> sendLine_{};
    std::array<char, kLineCapacity> lineBuffer_{};  // a line cut short at a NUL
    std::string pendingOutput_;                     // what the socket refused, in order
    bool canSend_ = true;
    // Our choice, above the description's 65,535 bytes so that a burst of typed or pasted lines
    // is never lost: a server that never reads what we send ends the connection instead of
    // growing memory.
    static constexpr size_t kPendingOutputLimit = size_t(1) << 20;

    // While a line is being handed on (the splitter is cutting), a handler may run a nested
    // event loop (a modal box): a read then waits (readDeferred_) and an end of the connection
    // waits (resetPending_) until the handing on has returned, so lines stay in order and no
    // handler finds its windows gone.
    bool readDeferred_ = false;
    bool resetPending_ = false;
    uint64_t connectionSerial_ = 0;  // grows with every fresh socket

    bool registered_ = false;
    // An established connection was lost and attempts follow until a welcome or the user ends
    // them; userEnding_ marks the user's own disconnect or cancel.
    bool reconnecting_ = false;
    bool userEnding_ = false;
    std::string endReason_;  // ERROR or KILL words of the connection that is ending
    std::string lastHost_;   // what StartConnect was given last: the reconnection's server
    std::string lastPort_;
    ReconnectBackoff backoff_;
    int waitLeft_ = 0;
    std::unique_ptr<SecondTicker> ownTicker_;
    SecondTicker* ticker_ = nullptr;

    LineSplitter splitter_;  // CR LF lines of at most kLineCapacity bytes; longer ones dropped
    // A read that brings more lines than a slice can handle (a thousand JOINs, each a window)
    // stops the splitter when the slice is spent; the loop paints and handles its events, and
    // this timer (or the next read) goes on with the waiting lines.
    std::chrono::milliseconds readSlice_ = kReadSlice;
    int64_t sliceEndNs_ = 0;  // on the coarse monotonic clock; 0 while no slice runs
    QTimer heldLinesTimer_;
    QTimer registrationTimer_;  // from the connect to the welcome

public:
    // The reason of the connection that is ending, for its last lines.
    const std::string& endReason() const { return endReason_; }
};

}  // namespace quib
