/*
 * Runs one DCC chat session, driven by socket events. connectTo (CHAT), offer (SCHT),
 * listenForPeer and answeredAt set up the socket. onSocketEvent then routes each FD_ event to a
 * handler, moving state_ through Connecting or Listening to Connected. Outgoing text passes
 * through queueOrSend into pending_, which flushPending drains on each write event; incoming bytes
 * pass through splitter_ to showReceivedLine. Every failure and the peer's close go through end(),
 * which drops the socket and the queue, writes the reason into the conversation and tells the
 * view. showChatError may run a nested event loop that destroys the chat, so code after a message
 * box checks the shared alive_ flag before it touches members.
 */
#include "core/dcc/DccChat.h"

#include <optional>

#include "core/dcc/DccAddress.h"
#include "core/dcc/DccChatView.h"
#include "core/dcc/DccCtcp.h"
#include "core/irc/FieldText.h"
#include "core/irc/IrcServer.h"
#include "core/platform/Cp949.h"
#include "core/platform/Socket.h"
#include "core/platform/SocketErrorText.h"
#include "core/platform/Utf8.h"

namespace quib {

namespace {
// The notes are UTF-8 literals; showNote converts them to CP949 before they enter the
// conversation.
constexpr const char* kPeerClosed = "상대방과의 연결이 끊어져 대화가 끝났습니다.";
constexpr const char* kConnectFailed = "상대방에게 연결하지 못했습니다.";
constexpr const char* kRejected = "상대가 1:1 대화를 거절했습니다.";
constexpr const char* kAcceptFailed = "상대방의 연결을 받지 못했습니다.";
constexpr const char* kTooMuchPending =
    "상대방이 받지 않은 글이 1MB를 넘어 대화를 끝냈습니다. 마지막 줄은 보내지 못했습니다.";

}  // namespace

DccChat::DccChat(IrcServer& server, DccChatView& view, std::string peerNick)
    : server_(server),
      view_(view),
      peerNick_(std::move(peerNick)),
      splitter_(LineSplitter::LineEnd::Lf, LineSplitter::Overlong::Deliver, kLineCapacity,
                {[this](std::string_view line) { showReceivedLine(line); }, nullptr}) {
    // Reserves room for a full received line plus nick prefixes and framing up front, because
    // lineBuffer_ is reused for every shown line.
    lineBuffer_.reserve(kLineCapacity + 2 * peerNick_.size() + 128);
}

DccChat::~DccChat() {
    *alive_ = false;
    // The socket's event handler captures `this`, and it is released here.
    socket_.reset();
}

void DccChat::connectTo(std::string_view addressText, std::string_view portText) {
    auto socket = std::make_unique<Socket>();
    if (!socket->isValid()) {
        const int error = socket->lastError();
        // When the box's nested loop destroyed the chat, nothing more may be touched.
        if (!showError(cp949::fromUtf8("소켓을 만들지 못했습니다: ") + socketErrorText(error),
                       "Error!"))
            return;
        end(kConnectFailed, error);
        return;
    }
    socket->setEventHandler([this](int event, int error) { onSocketEvent(event, error); });
    const auto port = dccPortFromText(portText);
    const auto address = dccIpFromText(addressText);
    // An unreadable port or address is treated like a refused connect with AddrNotAvail, so the
    // same box and note follow.
    const int error =
        port && address ? socket->connectTo(*address, *port) : WsaError::AddrNotAvail;
    // WouldBlock is how a pending connect answers; the outcome arrives later as FD_CONNECT and
    // goes to onConnected.
    if (error != 0 && error != WsaError::WouldBlock) {
        if (!showError(cp949::fromUtf8("상대방에게 연결하지 못했습니다: ") + socketErrorText(error),
                       "Error!"))
            return;
        end(kConnectFailed, error);
        return;
    }
    // The socket is kept only when the attempt is under way, so a failed attempt leaves socket_
    // untouched.
    socket_ = std::move(socket);
    state_ = State::Connecting;
}

bool DccChat::offer() {
    const std::optional<IpAddress> ownAddress = ownDccAddress(server_);
    // Unlike listenForPeer, the chat is not ended here: it stays Idle and the caller sees false.
    if (!ownAddress) {
        showError(cp949::fromUtf8("내 IP 주소를 알 수 없어서 DCC 채팅을 제안할 수 없습니다."),
                  "Error!");
        return false;
    }
    // Passive mode sets up the exact state that answeredAt checks for: Listening, a null socket_
    // and a token.
    if (server_.dccPassive()) {
        // Peers cannot reach us: the peer listens, and its answer tells us where.
        passiveToken_ = newDccToken();
        state_ = State::Listening;
        server_.sendLine(dccChatNotice(peerNick_, *ownAddress));
        // Port 0 together with the token marks the offer as passive.
        server_.sendLine(dccChatRequest(peerNick_, *ownAddress, 0, passiveToken_));
        return true;
    }
    if (!listen(*ownAddress)) return false;
    server_.sendLine(dccChatNotice(peerNick_, *ownAddress));
    server_.sendLine(dccChatRequest(peerNick_, *ownAddress, listenPort_));
    return true;
}

bool DccChat::listenForPeer(std::string_view token) {
    // The copy is taken before anything can show a box, because both failure paths below may run
    // end() after one.
    const std::shared_ptr<bool> alive = alive_;
    const std::optional<IpAddress> ownAddress = ownDccAddress(server_);
    if (!ownAddress) {
        // showError returning false means the chat is gone, so end() is skipped.
        if (showError(cp949::fromUtf8("내 IP 주소를 알 수 없어서 DCC 채팅을 받을 수 없습니다."),
                      "Error!"))
            end(kConnectFailed);
        return false;
    }
    if (!listen(*ownAddress)) {
        // listen() has already shown its box; the flag tells whether the chat survived it.
        if (*alive) end(kConnectFailed);
        return false;
    }
    server_.sendLine(dccChatRequest(peerNick_, *ownAddress, listenPort_, token));
    return true;
}

bool DccChat::answeredAt(std::string_view addressText, std::string_view portText) {
    // The connect is made only while a passive offer of ours is waiting: Listening, nothing
    // listening, and the token not yet used.
    if (state_ != State::Listening || socket_ || passiveToken_.empty()) return false;
    // The token is cleared first, so a second answer returns false.
    passiveToken_.clear();
    connectTo(addressText, portText);
    return true;
}

bool DccChat::listen(const IpAddress& own) {
    DccListenResult listening =
        listenOnFreePort(effectiveDccPorts(server_, kChatPorts), own.v6 && !own.isV4Mapped());
    if (!listening.socket) {
        showError(cp949::fromUtf8("DCC 채팅을 기다릴 포트를 열지 못했습니다: ") +
                      socketErrorText(listening.error),
                  "Error!");
        return false;
    }
    socket_ = std::move(listening.socket);
    socket_->setEventHandler([this](int event, int error) { onSocketEvent(event, error); });
    listenPort_ = listening.port;
    state_ = State::Listening;
    return true;
}

void DccChat::say(std::string_view text) {
    if (state_ == State::Ended) return;
    // The line is cut with the server's encoding setting to at most kTypedLineBytes bytes, leaving
    // room for CR LF.
    text = text.substr(0, serverPrefixLength(text, kTypedLineBytes, server_.utf8()));
    // The line is echoed at once even while Connecting or Listening; queueOrSend keeps it in
    // pending_ until the connection can take it.
    showLine(server_.OwnNick(), text);
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text).append("\r\n");
    queueOrSend(line);
}

void DccChat::close() {
    // Unlike end(), no note is written and the view is not told.
    state_ = State::Ended;
    socket_.reset();
    pending_.clear();
}

bool DccChat::rejected() {
    // A chat that is connected already, over or still Idle ignores the reject.
    if (state_ != State::Listening) return false;
    // Clearing the token also makes a late answer to a passive offer return false.
    passiveToken_.clear();
    end(kRejected);
    return true;
}

bool DccChat::setSendBufferSize(int bytes) {
    return state_ == State::Connected && socket_ && socket_->setSendBufferSize(bytes);
}

void DccChat::onSocketEvent(int event, int error) {
    // Events not listed are ignored.
    switch (event) {
        case FD_CONNECT:
            onConnected(error);
            break;
        case FD_ACCEPT:
            onAccept();
            break;
        case FD_READ:
            onReadable();
            break;
        case FD_WRITE:
            flushPending();
            break;
        case FD_CLOSE:
            onPeerClosed(error);
            break;
        default:
            break;
    }
}

void DccChat::onConnected(int error) {
    // A failed connect ends the chat with a note only; no message box is shown here, unlike in
    // connectTo.
    if (error != 0) {
        end(kConnectFailed, error);
        return;
    }
    state_ = State::Connected;
    view_.chatConnected();
}

void DccChat::onAccept() {
    int error = 0;
    std::unique_ptr<Socket> accepted = socket_->accept(&error);
    // One connection per offer: the listening socket goes, whatever the accept gave.
    socket_.reset();
    if (!accepted) {
        // The box comes first; the note and the view call follow only if the chat survived it.
        if (!showError(
                cp949::fromUtf8("상대방의 연결을 받지 못했습니다: ") + socketErrorText(error),
                "Error!"))
            return;
        end(kAcceptFailed, error);
        return;
    }
    socket_ = std::move(accepted);
    socket_->setEventHandler([this](int event, int error) { onSocketEvent(event, error); });
    state_ = State::Connected;
    view_.chatConnected();
}

void DccChat::onReadable() {
    // Each FD_READ takes one recv of up to kLineCapacity bytes; a result of zero or below feeds
    // nothing.
    const int64_t received = socket_->recv(receiveBuffer_.data(), int64_t(receiveBuffer_.size()));
    // The peer is a user of our server: a line too long for one piece is cut between
    // characters of the server's encoding.
    splitter_.setUtf8(server_.utf8());
    if (received > 0) splitter_.feed(receiveBuffer_.data(), size_t(received));
}

void DccChat::onPeerClosed(int error) {
    // Text after the last LF is still the peer's.
    splitter_.setUtf8(server_.utf8());
    // finish() delivers any text left without an LF before end() writes its note, so the peer's
    // last words come before the closing note.
    splitter_.finish();
    end(kPeerClosed, error);
}

void DccChat::flushPending() {
    if (state_ != State::Connected) return;
    size_t sent = 0;
    // Sends from an offset until everything is taken or the socket refuses, then erases all the
    // sent bytes in one step.
    while (sent < pending_.size()) {
        const int64_t taken =
            socket_->send(pending_.data() + sent, int64_t(pending_.size() - sent));
        if (taken <= 0) break;  // refused: the next WRITE goes on from here
        sent += size_t(taken);
    }
    pending_.erase(0, sent);
}

void DccChat::queueOrSend(std::string_view bytes) {
    if (state_ == State::Ended) return;
    // Earlier text still waiting goes first; a line never overtakes it.
    if (state_ == State::Connected && pending_.empty()) {
        // Nothing is waiting, so the line goes straight to the socket. Whatever the socket does
        // not take goes into pending_ below.
        while (!bytes.empty()) {
            const int64_t taken = socket_->send(bytes.data(), int64_t(bytes.size()));
            if (taken <= 0) break;
            bytes.remove_prefix(size_t(taken));
        }
        if (bytes.empty()) return;
    }
    // The limit counts what is waiting plus the rest of this line. For example, with 1,048,000
    // bytes waiting, a 700-byte remainder makes 1,048,700, which is more than 1,048,576; the chat
    // ends and end() drops both.
    if (pending_.size() + bytes.size() > kPendingLimit) {
        end(kTooMuchPending);
        return;
    }
    pending_.append(bytes);
}

void DccChat::showReceivedLine(std::string_view line) {
    // LF and then CR are stripped, so "hi\r\n" and "hi\n" show the same. A line delivered without
    // an LF (overlong, or at close) is shown as it is.
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    showLine(peerNick_, line);
}

void DccChat::showLine(std::string_view nick, std::string_view text) {
    // Every shown line ends in CR LF, as appendRaw receives it.
    lineBuffer_.assign("<").append(nick).append("> ").append(text).append("\r\n");
    conversation_.appendRaw(lineBuffer_);
}

void DccChat::showNote(const char* utf8, int error) {
    std::string note = cp949::fromUtf8(utf8);
    // The socket error's text follows the note after a space, but only when an error was given.
    if (error != 0) note += " " + socketErrorText(error);
    note += "\r\n";
    conversation_.appendRaw(note);
}

void DccChat::end(const char* noteUtf8, int error) {
    // State, socket and queue are cleared before the note. The view is told last, so it sees the
    // note already in the conversation.
    state_ = State::Ended;
    socket_.reset();
    pending_.clear();
    showNote(noteUtf8, error);
    view_.chatEnded();
}

bool DccChat::showError(const std::string& text, const char* caption) {
    // The copy keeps the flag alive even if the destructor runs inside showChatError's nested loop
    // and sets it false.
    const std::shared_ptr<bool> alive = alive_;
    view_.showChatError(text, caption);
    return *alive;
}

}  // namespace quib
