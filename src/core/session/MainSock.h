#pragma once
// The one connection to the IRC server: socket, registration, the send queue, line splitting
// and parsing, and the handlers of every server line.
//
// MainSock.cpp holds the connection, sending and receiving; MainSockHandlers.cpp holds
// DispatchLine's handlers (PING, PRIVMSG, membership events, numeric replies), ShowLine and the
// nick-list operations that reach every channel window.
#include <QObject>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/channel/ChannelWindowList.h"
#include "core/dcc/DccConnectionList.h"
#include "core/session/IrcServer.h"
#include "core/session/LineSplitter.h"
#include "core/session/ParsedLine.h"

namespace quib {

class AppPaths;
class ChannelView;
class DccOfferHandler;
class JoinedChannelModel;
class LineStore;
class Prompter;
class Socket;
struct ConnectionProfile;

enum class ConnectionState { Idle, Connecting, Connected };

// The collaborators the main window hands to the connection.
struct SessionContext {
    ConnectionProfile& profile;
    const AppPaths& paths;
    Prompter& prompter;
    LineStore& statusLog;
    JoinedChannelModel& joinedChannels;
    ChannelWindowFactory& windowFactory;
};

class MainSock : public QObject, public IrcServer {
    Q_OBJECT
public:
    static constexpr int kChunkSize = 8192;
    static constexpr int kLineCapacity = 8192;  // formatted line: at most 8191 bytes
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
    void DisconnectExecute();     // QUIT, close, reset
    void CancelConnectExecute();  // close, reset
    ConnectionState state() const { return state_; }

    // ---- IrcServer ----
    // Writes the line, or queues what the socket refuses (Send formats into it).
    void sendLine(std::string_view line) override;
    const std::string& OwnNick() const override { return ownNick_; }
    void StartDccOffer(const char* kind, const std::string& nick) override;
    uint32_t localAddress() const override;

    // Feeds received bytes as if read from the socket (the receive path; tests and benchmarks).
    void SplitLines(const char* data, size_t length);
    // One complete line with its CR LF.
    void DispatchLine(const char* line, size_t length);

    void setOwnNick(std::string_view nick);  // cut to 63 bytes on a character boundary
    bool canSend() const { return canSend_; }
    // What the socket refused and still waits to go out (also where lines go while no
    // connection exists: the tests read sent lines from here).
    const std::string& pendingOutput() const { return pendingOutput_; }

    // ---- registry and collaborators ----
    ChannelWindowList& Windows() { return *windows_; }
    DccConnectionList& DccSessions() { return dccSessions_; }
    int32_t nextDccId() { return dccCount_++; }
    bool NamesFresh = true;
    void setDccHandler(DccOfferHandler* handler);  // nullptr: the do-nothing handler
    DccOfferHandler& dccHandler() { return *dccHandler_; }
    const SessionContext& context() const { return context_; }

    // ---- display and nick-list operations (MainSockHandlers.cpp) ----
    // Formats a display line (at most 8191 bytes) and appends it to the window of exactly that
    // name; nothing when there is none.
    void ShowLine(std::string_view channel, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // action "DELNICK" or "CHANGENICK" over every window that lists oldNick; the formatted line
    // is shown in those windows only; every window's count is refreshed.
    void ApplyToNick(std::string_view action, std::string_view newNick, std::string_view oldNick,
                     const char* format, ...) __attribute__((format(printf, 5, 6)));
    void RemoveNickFromChannel(std::string_view nick, std::string_view channel);
    // "+o" "-o" "+v" "-v" on a member; "+k" "-k" "+l" on the mode panel.
    void ApplyNickMode(std::string_view argument, std::string_view channel, std::string_view mode);

signals:
    void stateChanged(quib::ConnectionState state);

private:
    // MainSock.cpp
    void onSocketEvent(int event, int error);
    void Register();
    void OnReadable();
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
    void logNote(const char* noteUtf8);
    void showException(const char* what);

    // MainSockHandlers.cpp
    void dispatchParsed(const ParsedLine& line);
    void OnPing(const ParsedLine& line);
    void OnPrivmsg(const ParsedLine& line);
    void OnNick(const ParsedLine& line);
    void OnJoin(const ParsedLine& line);
    void OnPart(const ParsedLine& line);
    void OnQuit(const ParsedLine& line);
    void OnMode(const ParsedLine& line);
    void OnTopic(const ParsedLine& line);
    void OnKick(const ParsedLine& line);
    void OnServerLine(const ParsedLine& line);
    void OnNamesReply(std::string_view params);
    void saveOwnNick();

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
    // A server that never reads what we send ends the connection instead of growing memory.
    static constexpr size_t kPendingOutputLimit = size_t(1) << 20;

    std::string ownNick_;
    std::unique_ptr<ChannelWindowList> windows_;
    DccConnectionList dccSessions_;
    int32_t dccCount_ = 0;
    DccOfferHandler* dccHandler_ = nullptr;
    std::unique_ptr<DccOfferHandler> noDcc_;
    LineSplitter splitter_;  // CR LF lines of at most kLineCapacity bytes; longer ones dropped
};

}  // namespace quib
