#pragma once
// One DCC chat connection: either it connects to the peer's offer (CHAT) or it listens and sends
// our offer (SCHT), then serves exactly one connection.  Typed lines go out with CR LF, in order,
// queued while the socket refuses them; received bytes are cut into lines at LF (with or without
// CR before it: irssi ends chat lines with LF alone) and every line is shown with its "<nick> "
// prefix.  The conversation is kept in a LineStore that the window shows; what happens to the
// connection is told to a DccChatView.  The file transfer follows the same shape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/channel/LineStore.h"
#include "core/irc/LineSplitter.h"
#include "core/platform/IpAddress.h"

namespace quib {

class DccChatView;
class IrcServer;
class Socket;

class DccChat {
public:
    enum class State { Idle, Connecting, Listening, Connected, Ended };

    // A received line waits this long for its LF before it is shown as it is.
    static constexpr size_t kLineCapacity = 8192;
    // Text the socket has not yet taken: up to 1 MiB, so that a slow peer does not lose text;
    // past it the chat ends with a note instead of dropping.
    static constexpr size_t kPendingLimit = size_t(1) << 20;
    // A typed line: what fits in the 8192-byte send line with its CR LF and NUL.
    static constexpr size_t kTypedLineBytes = 8189;

    // peerNick names the other side in the received lines and is the target of our offer.
    DccChat(IrcServer& server, DccChatView& view, std::string peerNick);
    ~DccChat();
    DccChat(const DccChat&) = delete;
    DccChat& operator=(const DccChat&) = delete;

    // CHAT: connects to the offer's address and port texts.  A failure is shown (message box)
    // and leaves the chat ended with a note.
    void connectTo(std::string_view addressText, std::string_view portText);
    // SCHT: listens on the first free chat port and sends the NOTICE and the CTCP offer.  False
    // (after its message box) when no offer could be made: nothing was sent.  When our offers
    // are passive (IrcServer::dccPassive) nothing listens: the offer carries port 0 and a new
    // token (passiveToken), and the peer's answer brings us to answeredAt.
    bool offer();
    // A peer's passive offer (CHAT with a token): we listen and answer with our address, the
    // port and the token; the peer connects.  False (after its message box) when no port could
    // be opened.
    bool listenForPeer(std::string_view token);
    // The peer answered our passive offer: we connect there.  False when the chat is not
    // waiting for that answer.
    bool answeredAt(std::string_view addressText, std::string_view portText);
    const std::string& passiveToken() const { return passiveToken_; }

    // A typed line (no line end): shown as "<own nick> text" at once, sent when the socket takes
    // it.  Nothing once the chat has ended.
    void say(std::string_view text);
    // Ends the connection without a note (the window is closing).
    void close();
    // The peer sent DCC REJECT for our offer: listening stops with a note saying so.  False
    // when the chat is not waiting for the peer (connected already, or over).
    bool rejected();

    State state() const { return state_; }
    LineStore& conversation() { return conversation_; }
    const std::string& peerNick() const { return peerNick_; }
    uint16_t listenPort() const { return listenPort_; }
    size_t pendingBytes() const { return pending_.size(); }
    // SO_SNDBUF of the connection (a small buffer makes the socket refuse text sooner).
    bool setSendBufferSize(int bytes);

private:
    void onSocketEvent(int event, int error);
    // Listens on the first free chat port (for offers that carry `own`); false after its box.
    bool listen(const IpAddress& own);
    void onConnected(int error);
    void onAccept();
    void onReadable();
    void onPeerClosed(int error);
    void flushPending();
    void queueOrSend(std::string_view bytes);
    void showReceivedLine(std::string_view line);
    void showLine(std::string_view nick, std::string_view text);
    void showNote(const char* utf8, int error = 0);
    // The connection is over: the note is the conversation's last line; the view is told.
    void end(const char* noteUtf8, int error = 0);
    // A message box; false when the chat was destroyed meanwhile.
    bool showError(const std::string& text, const char* caption);

    IrcServer& server_;
    DccChatView& view_;
    std::string peerNick_;
    State state_ = State::Idle;
    std::unique_ptr<Socket> socket_;  // listening, connecting or connected
    uint16_t listenPort_ = 0;
    std::string passiveToken_;  // of our passive offer, while it waits for its answer
    std::string pending_;       // what the socket refused, in order
    LineSplitter splitter_;
    LineStore conversation_;
    std::array<char, kLineCapacity> receiveBuffer_{};
    std::string lineBuffer_;  // one shown line, reused
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quib
