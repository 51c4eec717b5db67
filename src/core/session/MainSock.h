#pragma once
// The session with the IRC server: it owns the connection (socket, queue, reading, reconnection),
// the registries of channel and private windows, and the server-line handlers.  It registers us,
// keeps the nick we are known by, and hands every received line to the status log and to its
// handler.  Windows and DCC engines see it only as an IrcServer.
#include <QByteArray>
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
#include <vector>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/PrivateWindowList.h"
#include "core/irc/DccOfferHandler.h"
#include "core/irc/IgnoreList.h"
#include "core/irc/IrcServer.h"
#include "core/irc/ParsedLine.h"
#include "core/session/CapNegotiation.h"
#include "core/session/Connection.h"
#include "core/session/NickRetry.h"
#include "core/session/ServerHandlers.h"
#include "core/setup/ConnectionProfile.h"

namespace quib {

class ChatLog;
class AppPaths;
class ChannelListing;
class JoinedChannelModel;
class LineStore;
class Prompter;
struct ConnectionProfile;

// The collaborators the session works with.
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

class MainSock : public QObject,
                 public IrcServer,
                 private ConnectionEvents,
                 private SessionEvents,
                 private CapEvents {
    Q_OBJECT
public:
    static constexpr int kChunkSize = Connection::kChunkSize;
    static constexpr int kLineCapacity = Connection::kLineCapacity;
    // A nickname of at most 63 bytes.
    static constexpr int kNickCapacity = 64;

    explicit MainSock(SessionContext context, QObject* parent = nullptr);
    ~MainSock() override;  // neither sends QUIT nor waits

    Connection& connection() { return connection_; }

    // ---- connection ----
    bool CreateSocket() { return connection_.CreateSocket(); }
    // Over TLS when the profile's server says so; the server's encoding holds from this
    // attempt on.
    bool StartConnect(const std::string& host, const std::string& port);
    // The pace of lines to the server; StartConnect takes it from the profile.
    void setSendInterval(std::chrono::milliseconds interval) {
        connection_.setSendInterval(interval);
    }
    size_t linesWaiting() const { return connection_.linesWaiting(); }
    std::chrono::milliseconds sendInterval() const override { return connection_.sendInterval(); }
    size_t dropWaitingLines() override;
    // The user's "접속끊기" and "접속취소": the connection ends for good, the channel windows
    // close and a waiting reconnection is cancelled.
    void DisconnectExecute();  // QUIT, close, reset
    void CancelConnectExecute() { connection_.endByUser(); }
    // The program ends: QUIT, and up to `wait` for the server to close.
    void quitForExit(std::chrono::milliseconds wait = std::chrono::seconds(1));
    ConnectionState state() const { return connection_.state(); }
    // The server of the last StartConnect.
    const std::string& serverHost() const { return connection_.serverHost(); }
    const std::string& serverPort() const { return connection_.serverPort(); }
    // The server welcomed us on this connection (001).
    bool registered() const override { return connection_.registered(); }
    int reconnectSecondsLeft() const { return connection_.reconnectSecondsLeft(); }
    // The clock of the reconnection wait; nullptr: a QTimer once a second.
    void setTicker(SecondTicker* ticker) { connection_.setTicker(ticker); }
    // How long one turn of reading may hand lines to the handlers (zero: one line a turn).
    void setReadSlice(std::chrono::milliseconds slice) { connection_.setReadSlice(slice); }
    void setRegistrationTimeout(std::chrono::milliseconds timeout) {
        connection_.setRegistrationTimeout(timeout);
    }
    // Capabilities and SASL of this connection; the clock of their time-outs (nullptr: a
    // QTimer once a second).
    const CapNegotiation& capabilities() const { return cap_; }
    void setCapTicker(SecondTicker* ticker) { cap_.setTicker(ticker); }

    // ---- IrcServer ----
    // Lines other than the registration's wait while the capability negotiation holds the
    // registration open (see CapNegotiation::holdsBack).
    void sendLine(std::string_view line) override;
    const std::string& OwnNick() const override { return ownNick_; }
    void StartDccOffer(const char* kind, const std::string& nick) override;
    void StartDccFileOffer(const std::string& nick, const std::string& path) override;
    uint32_t localAddress() const override { return connection_.localAddress(); }
    IpAddress localIpAddress() const override { return connection_.localIpAddress(); }
    uint32_t dccAddress() const override;
    std::pair<uint16_t, uint16_t> dccPortRange() const override;
    bool dccPassive() const override;
    void typedLineSent(std::string_view windowTarget) override;
    const ServerFeatures* features() const override { return &handlers_.features(); }
    bool utf8() const override;
    std::vector<std::string> joinedChannelNames() const override;
    IgnoreList* ignoreList() override { return &ignoreList_; }
    void askWhois(std::string_view nick, std::string_view windowTarget) override;
    // The server confirmed "/away" (306) and has not yet confirmed our return (305).
    bool away() const { return away_; }
    // "/away": remembered, so that a connection made again after a loss is away again.
    void setAway(const std::string& message) override;

    // Received bytes: complete CR LF lines are echoed to the status log and dispatched.
    void SplitLines(const char* data, size_t length) { connection_.SplitLines(data, length); }
    // One complete line with its CR LF, parsed and handed to its handler.
    void DispatchLine(const char* line, size_t length);

    void setOwnNick(std::string_view nick) override;  // cut to 63 bytes on a character boundary
    void saveOwnNick() override;                      // to MyInfo/NickName of settings.ini
    bool canSend() const { return connection_.canSend(); }
    // What the socket refused and still waits to go out, and what is written while no
    // connection exists (it goes out after the registration).
    const std::string& pendingOutput() const { return connection_.pendingOutput(); }

    // ---- registries and collaborators ----
    ChannelWindowList& Windows() { return windows_; }
    // Null without a private window factory.
    PrivateWindowList* privateWindows() { return privateWindows_.get(); }
    // Where DCC requests and our own offers go (the DCC service); nullptr: nowhere.
    void setDccHandler(DccOfferHandler* handler);
    const SessionContext& context() const { return context_; }
    // After a line that opened and showed a channel window, the reading waits this long: the
    // window's first layout and paint, and the display server's answers to its showing, then
    // take turns of the event loop of their own instead of piling up with the next windows'
    // (a hundred auto-joined channels otherwise held the window thread for 45-90 ms at a time
    // under X; with the wait, 15-25 ms, while the hundred windows take 2.7 s instead of 2.0).
    // Measured; our choice.
    static constexpr std::chrono::milliseconds kNewWindowPause{20};
    // The profile's scrollback and the channels' default for joins and parts to every pane
    // and the status log (done at construction; again after the profile may have changed).
    void applyWindowOptions();
    // The lines each channel and conversation pane keeps, as the profile sets them within
    // the allowed range.
    int64_t paneLineLimit() const;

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
    // The number of lines the pace keeps back changed.
    void linesWaitingChanged(int count);
    // The server offered a strict transport security policy ("sts"): a TLS port to move to on
    // this host (port 0: none named) and how long the policy holds (-1: not named).  Nothing
    // in the session acts on it; the secure-connection layer listens here.
    void stsPolicyAdvertised(const std::string& host, int port, qint64 durationSeconds);
    // The server told of its features (005), or a new connection forgot them.
    void serverFeaturesChanged();
    // We went away or came back (also when a connection ends: a new one starts present).
    void awayChanged(bool away);
    // Someone invited us to a channel (CP949 bytes, or the server's encoding): the display line
    // belongs in the window in front.
    void invitedTo(const QByteArray& nick, const QByteArray& channel, const QByteArray& line);

private:
    // ---- ConnectionEvents ----
    void connectionStarting() override;
    void connected() override;  // the registration
    void lineReceived(std::string_view line) override;
    bool takeEarlyOutput(std::string_view lines) override;
    void readDone() override;
    void connectionEnded(bool lost) override;

    // ---- SessionEvents: what the handlers tell of the connection's life ----
    bool nickRefused(std::string_view nick, std::string_view reason) override;
    void welcomeReceived() override;
    void endingReason(std::string_view reason) override;
    std::optional<std::string> typedOrigin() const override;
    void statusNote(std::string_view displayLine) override;
    void ownHostSeen(std::string_view host) override;
    void featuresChanged() override { emit serverFeaturesChanged(); }
    void ownAwayChanged(bool away) override;
    void invited(std::string_view nick, std::string_view channel,
                 std::string_view displayLine) override;

    // ---- CapEvents ----
    void sendCapLine(std::string_view line) override { connection_.sendLine(line); }
    void saslRequiredFailed() override;
    void stsAdvertised(const StsPolicy& policy) override;
    void negotiationEnded() override;
    void channelKeyRefused(std::string_view channel) override;

    void keepWindowsAfterDrop();
    // After a lost connection: the channels of our windows that the drop left offline, then
    // the joined channels that never had a window (past the window bound), are joined again.
    void rejoinAfterDrop();
    // What the server sees of us decides the address of DCC offers when it is public.
    void adoptServerView(std::string_view host, std::optional<uint32_t> seen);
    // The server sees us over IPv6 (an address, or a name with IPv6 addresses only).
    void adoptIPv6ServerView(std::string_view host);
    // The connection's own address, IPv4 or IPv6, for the status window ("?" without one).
    std::string ownAddressText() const;

    SessionContext context_;
    // First: what windows send while they close still has somewhere to go.  Its socket is shut
    // before anything else goes, so that no event of it reaches what is already gone.
    Connection connection_;
    CapNegotiation cap_;
    // Lines held back during the negotiation, in order, at most kHeldLinesLimit bytes.
    std::vector<std::string> heldLines_;
    size_t heldBytes_ = 0;
    // The time a line being handled was said (its server-time tag), for the panes' stamps.
    std::optional<int64_t> lineSaidMs_;
    static constexpr size_t kHeldLinesLimit = 64 * 1024;
    std::array<char, FieldCapacity::WorkCopy> workCopy_{};
    std::string ownNick_;
    NickRetry nickRetry_;
    ChannelWindowList windows_;
    // Joined channels without a window when the connection was lost, joined again with the
    // windows' channels once the server welcomes us back; a disconnect of the user's forgets
    // them as it closes the windows.
    std::vector<std::string> windowlessToRejoin_;
    DccOfferHandler noDcc_;
    DccOfferHandler* dccHandler_ = &noDcc_;
    std::unique_ptr<PrivateWindowList> privateWindows_;
    // Where the user last typed, and when: error replies that follow soon are shown there.
    std::optional<std::string> typedOrigin_;
    std::chrono::steady_clock::time_point typedAt_;
    IgnoreList ignoreList_;
    bool away_ = false;
    std::string awayMessage_;  // of the user's last "/away"; "" : present
    ServerHandlers handlers_;
    // The public address the server sees us at (0: none known); a name lookup of an older
    // connection finds its token expired and changes nothing.
    uint32_t serverViewAddress_ = 0;
    std::shared_ptr<int> lookupToken_ = std::make_shared<int>(0);
    // Puts in a names listing that did not end within this long after its last read.
    QTimer namesTimer_;
    static constexpr int kNamesWaitMs = 250;
};

}  // namespace quib
