#pragma once
// The one connection to the IRC server: socket and state, registration, the send queue, and
// the received stream cut into lines (LineSplitter), each echoed to the status log, parsed and
// handed to the server-line handlers (ServerHandlers).  Windows and DCC engines see it only as
// an IrcServer.
#include <QObject>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/PrivateWindowList.h"
#include "core/dcc/DccConnectionList.h"
#include "core/irc/IrcServer.h"
#include "core/irc/LineSplitter.h"
#include "core/session/NickRetry.h"
#include "core/irc/ParsedLine.h"
#include "core/session/ReconnectBackoff.h"
#include "core/session/SecondTicker.h"
#include "core/session/ServerHandlers.h"

namespace quib {

class ChatLog;
class AppPaths;
class ChannelListing;
class ChannelView;
class DccOfferHandler;
class JoinedChannelModel;
class LineStore;
class Prompter;
class Socket;
struct ConnectionProfile;

// ReconnectWait: the connection was lost without the user asking; the channel windows are kept
// and the next attempt waits for its second (see reconnectSecondsLeft).
enum class ConnectionState { Idle, Connecting, Connected, ReconnectWait };

// The collaborators the main window hands to the connection.
struct SessionContext {
    ConnectionProfile& profile;
    const AppPaths& paths;
    Prompter& prompter;
    LineStore& statusLog;
    JoinedChannelModel& joinedChannels;
    ChannelWindowFactory& windowFactory;
    // Private conversation windows; without it messages to us are left to the status log.
    PrivateWindowFactory* privateWindowFactory = nullptr;
    // The channel list a LIST of ours fills; without it listings are left to the status log.
    ChannelListing* channelList = nullptr;
    // Where channel and private windows log their lines; null: nowhere.
    ChatLog* chatLog = nullptr;
};

class MainSock : public QObject, public IrcServer, private SessionEvents {
    Q_OBJECT
public:
    // The description's buffers: one read of at most 8192 bytes; a line of at most 8191 bytes
    // (received or formatted to send); a nickname of at most 63.  The receive buffer and the
    // output queue start at its 65,535 bytes (the queue may grow, see kPendingOutputLimit).
    static constexpr int kChunkSize = 8192;
    // Longest stretch of reading before the event loop gets a turn: below a frame of the
    // screen, so the windows stay lively under a flood.  Our choice.
    static constexpr std::chrono::milliseconds kReadSlice{10};
    static constexpr int kLineCapacity = 8192;
    static constexpr int kRecvBufferSize = 65535;
    static constexpr int kNickCapacity = 64;

    explicit MainSock(SessionContext context, QObject* parent = nullptr);
    ~MainSock() override;  // neither sends QUIT nor waits

    // ---- connection (MainSock.cpp) ----
    // A fresh unconnected socket; false (after its message box) when one cannot be made.
    bool CreateSocket();
    // Resolves the host and starts a non-blocking connect; false when it cannot be started
    // (the reason was shown or logged).
    bool StartConnect(const std::string& host, const std::string& port);
    // The user's "접속끊기" and "접속취소": the connection ends for good, the channel windows
    // close and a waiting reconnection is cancelled.
    void DisconnectExecute();     // QUIT, close, reset
    void CancelConnectExecute();  // close, reset
    ConnectionState state() const { return state_; }
    // The server welcomed us on this connection (001).
    bool registered() const override { return registered_; }
    // Seconds until the next attempt while the state is ReconnectWait.
    int reconnectSecondsLeft() const { return waitLeft_; }
    // The clock of the reconnection wait; nullptr: a QTimer once a second.
    void setTicker(SecondTicker* ticker);
    // How long one turn of reading may hand lines to the handlers (kReadSlice unless a test
    // wants another; zero: one line a turn).
    void setReadSlice(std::chrono::milliseconds slice) { readSlice_ = slice; }

    // ---- IrcServer ----
    // Writes the line, or queues what the socket refuses (Send formats into it).
    void sendLine(std::string_view line) override;
    const std::string& OwnNick() const override { return ownNick_; }
    void StartDccOffer(const char* kind, const std::string& nick) override;
    uint32_t localAddress() const override;
    void typedLineSent(std::string_view windowTarget) override;

    // Received bytes: complete CR LF lines are echoed to the status log and dispatched.
    void SplitLines(const char* data, size_t length);
    // One complete line with its CR LF, parsed and handed to its handler.
    void DispatchLine(const char* line, size_t length);

    void setOwnNick(std::string_view nick) override;  // cut to 63 bytes on a character boundary
    void saveOwnNick() override;                      // to MyInfo/NickName of settings.ini
    bool canSend() const { return canSend_; }
    // What the socket refused and still waits to go out, and what is written while no
    // connection exists (it goes out after the registration).
    const std::string& pendingOutput() const { return pendingOutput_; }

    // ---- registry and collaborators ----
    ChannelWindowList& Windows() { return windows_; }
    // Null without a private window factory.
    PrivateWindowList* privateWindows() { return privateWindows_.get(); }
    DccConnectionList& DccSessions() { return dccSessions_; }
    int32_t nextDccId() { return dccCount_++; }
    void setDccHandler(DccOfferHandler* handler);  // nullptr: the do-nothing handler
    DccOfferHandler& dccHandler() { return *dccHandler_; }
    const SessionContext& context() const { return context_; }

    // ---- display and member operations over the joined channels (see ServerHandlers) ----
    void ShowLine(std::string_view channel, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    void ApplyToNick(std::string_view action, std::string_view newNick, std::string_view oldNick,
                     const char* format, ...) __attribute__((format(printf, 5, 6)));
    void RemoveNickFromChannel(std::string_view nick, std::string_view channel);
    void ApplyNickMode(std::string_view argument, std::string_view channel, std::string_view mode);

signals:
    void stateChanged(quib::ConnectionState state);
    void ownNickChanged();
    // The server accepted the registration (001); kept channels have been asked for again.
    void welcomed();
    // Every second of a reconnection wait, with the seconds left.
    void reconnectCountdown(int secondsLeft);

private:
    void onSocketEvent(int event, int error);
    void Register();
    void OnReadable();
    // After the splitter handed on lines: a names listing waits for its end, and a reset asked
    // for by a handler happens now.
    void afterCut();
    // The lines a spent slice left waiting go on to their handlers (all of them when no slice
    // runs, as when the connection ends).
    void resumeHeldLines();
    void FlushPending();
    void ResetConnection();
    void setState(ConnectionState state);
    void writeLine(const char* data, size_t length);
    void queueOutput(const char* data, size_t length);
    void onConnected();
    void onConnectFailed(int error);
    void endConnectionLater(const char* noteUtf8);
    void dispatchCompleteLine(std::string_view line);
    void noteDroppedLine(size_t length);
    void noteErrorLine(std::string_view line);
    void logNote(const char* noteUtf8);
    void showException(const char* what);
    // Connection life: the registration's nick retries, the kept windows of a lost connection
    // and the waits between attempts.
    // ---- SessionEvents: what the handlers tell of the connection's life ----
    bool nickRefused(std::string_view nick, std::string_view reason) override;
    void welcomeReceived() override;
    void endingReason(std::string_view reason) override;
    std::optional<std::string> typedOrigin() const override;
    void statusNote(std::string_view displayLine) override;
    void keepWindowsAfterDrop();
    void scheduleReconnect();
    void onReconnectTick();
    void reconnectNow();
    void stopReconnecting();
    void logFormatted(const char* formatUtf8, ...);

    SessionContext context_;
    std::unique_ptr<Socket> socket_;
    ConnectionState state_ = ConnectionState::Idle;

    std::array<char, kChunkSize> recvChunk_{};
    std::array<char, kLineCapacity> sendLine_{};
    std::array<char, kLineCapacity> lineBuffer_{};  // a line cut short at a NUL
    std::array<char, FieldCapacity::WorkCopy> workCopy_{};
    std::string pendingOutput_;  // what the socket refused, in order
    bool canSend_ = true;

    // While a line is being dispatched (the splitter is cutting), a handler may run a nested
    // event loop (a modal box): a read then waits (readDeferred_) and an end of the connection
    // waits (resetPending_) until the dispatching has returned, so lines stay in order and no
    // handler finds its windows gone.
    bool readDeferred_ = false;
    bool resetPending_ = false;
    uint64_t connectionSerial_ = 0;  // grows with every fresh socket
    // Our choice, above the description's 65,535 bytes so that a burst of typed or pasted lines
    // is never lost: a server that never reads what we send ends the connection instead of
    // growing memory.
    static constexpr size_t kPendingOutputLimit = size_t(1) << 20;

    std::string ownNick_;
    NickRetry nickRetry_;
    bool registered_ = false;
    // An established connection was lost and attempts follow until a welcome or the user ends
    // them; userEnding_ marks the user's own disconnect or cancel.
    bool reconnecting_ = false;
    bool userEnding_ = false;
    std::string endReason_;
    std::string lastHost_;  // what StartConnect was given last: the reconnection's server
    std::string lastPort_;  // ERROR or KILL words of the connection that is ending
    ReconnectBackoff backoff_;
    int waitLeft_ = 0;
    std::unique_ptr<SecondTicker> ownTicker_;
    SecondTicker* ticker_ = nullptr;
    ChannelWindowList windows_;
    DccConnectionList dccSessions_;
    int32_t dccCount_ = 0;
    DccOfferHandler* dccHandler_ = nullptr;
    std::unique_ptr<DccOfferHandler> noDcc_;
    std::unique_ptr<PrivateWindowList> privateWindows_;
    // Where the user last typed, and when: error replies that follow soon are shown there.
    std::optional<std::string> typedOrigin_;
    std::chrono::steady_clock::time_point typedAt_;
    ServerHandlers handlers_;
    // Puts in a names listing that did not end within this long after its last read.
    QTimer namesTimer_;
    static constexpr int kNamesWaitMs = 250;
    LineSplitter splitter_;  // CR LF lines of at most kLineCapacity bytes; longer ones dropped
    // A read that brings more lines than a slice can handle (a thousand JOINs, each a window)
    // stops the splitter when the slice is spent; the loop paints and handles its events, and
    // this timer (or the next read) goes on with the waiting lines.
    std::chrono::milliseconds readSlice_ = kReadSlice;
    int64_t sliceEndNs_ = 0;  // on the coarse monotonic clock; 0 while no slice runs
    QTimer heldLinesTimer_;
};

}  // namespace quib
