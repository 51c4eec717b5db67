#include "core/session/Connection.h"

#include <time.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/platform/Number.h"
#include "core/platform/Prompter.h"
#include "core/platform/Socket.h"
#include "core/session/ConnectErrors.h"
#include "core/session/QtSecondTicker.h"
#include "core/session/StatusNotes.h"

namespace quib {

namespace {

// A clock read after every received line: the coarse one costs a few nanoseconds and ticks
// often enough for a slice of milliseconds.
int64_t coarseNowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The port text as atoi would read it, cut to 16 bits.
uint16_t portFromText(const std::string& text) {
    return uint16_t(leadingNumber(text));
}

}  // namespace

Connection::Connection(ConnectionEvents& events, Prompter& prompter, LineStore& statusLog,
                       QObject* parent)
    : QObject(parent),
      events_(events),
      prompter_(prompter),
      statusLog_(statusLog),
      splitter_(LineSplitter::LineEnd::CrLf, LineSplitter::Overlong::Drop, kLineCapacity,
                {[this](std::string_view line) {
                     handleLine(line);
                     if (sliceEndNs_ != 0 && coarseNowNs() >= sliceEndNs_) splitter_.stop();
                 },
                 [this](size_t bytes) { noteDroppedLine(bytes); }}) {
    setTicker(nullptr);
    heldLinesTimer_.setSingleShot(true);
    heldLinesTimer_.setInterval(0);
    // As a read event, so that whatever goes wrong is caught where a read's would be.
    connect(&heldLinesTimer_, &QTimer::timeout, this, [this] { onSocketEvent(FD_READ, 0); });
    pendingOutput_.reserve(kRecvBufferSize);
    registrationTimer_.setSingleShot(true);
    registrationTimer_.setInterval(std::chrono::milliseconds(kRegistrationTimeout));
    connect(&registrationTimer_, &QTimer::timeout, this, [this] { onRegistrationTimeout(); });
}

void Connection::setRegistrationTimeout(std::chrono::milliseconds timeout) {
    registrationTimer_.setInterval(timeout);
}

Connection::~Connection() {
    shutDown();
}

void Connection::sayGoodbye(std::string_view line, std::chrono::milliseconds wait) {
    if (!socket_ || state_ != ConnectionState::Connected || resetPending_) return;
    sendLine(line);
    socket_->finishGracefully(pendingOutput_, wait);
    pendingOutput_.clear();
}

void Connection::shutDown() {
    // No events may reach a half-destroyed owner.
    if (ticker_) ticker_->stop();
    heldLinesTimer_.stop();
    registrationTimer_.stop();
    socket_.reset();
}

void Connection::setTicker(SecondTicker* ticker) {
    if (ticker_) ticker_->stop();
    if (ticker) {
        ticker_ = ticker;
        return;
    }
    if (!ownTicker_) ownTicker_ = std::make_unique<QtSecondTicker>();
    ticker_ = ownTicker_.get();
}

// ---- socket and state ----

bool Connection::CreateSocket() {
    canSend_ = true;
    events_.connectionStarting();
    splitter_.clear();
    heldLinesTimer_.stop();
    registrationTimer_.stop();
    pendingOutput_.clear();
    readDeferred_ = false;
    ++connectionSerial_;

    socket_.reset();
    auto socket = std::make_unique<Socket>();
    if (!socket->isValid()) {
        const std::string text = "socket() failed: " + std::to_string(socket->lastError());
        prompter_.message(nullptr, text, cp949::fromUtf8("오류"));
        return false;
    }
    socket->setEventHandler([this](int event, int error) { onSocketEvent(event, error); });
    socket_ = std::move(socket);
    return true;
}

void Connection::setState(ConnectionState state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

bool Connection::StartConnect(const std::string& host, const std::string& port) {
    setState(ConnectionState::Connecting);
    lastHost_ = host;
    lastPort_ = port;
    if (!socket_ && !CreateSocket()) return false;

    std::optional<uint32_t> address = parseDottedAddress(host);
    if (!address) address = resolveIPv4(host);
    if (!address) {
        statusLog_.appendRaw(cp949::fromUtf8("접속실패.. 주소를 찾을수 없습니다.\n"));
        // Every failure ends in a state that tells the truth: the next wait, or nothing.
        if (reconnecting_)
            scheduleReconnect();
        else
            setState(ConnectionState::Idle);
        return false;
    }
    int result = socket_->connectTo(*address, portFromText(port));
    // Also a connect that completed at once reports CONNECT through the event loop.
    if (result == WsaError::NoError || result == WsaError::WouldBlock) return true;
    if (reconnecting_) {
        // No box for every attempt of a reconnection: a line, and the next wait.
        appendStatusNote(statusLog_, "접속실패.. %s\r\n", connectErrorText(result).c_str());
        CreateSocket();
        scheduleReconnect();
        return false;
    }
    setState(ConnectionState::Idle);
    prompter_.message(nullptr, connectErrorText(result), cp949::fromUtf8("접속 오류"));
    return false;
}

void Connection::onSocketEvent(int event, int error) {
    try {
        switch (event) {
            case FD_READ:
                if (error == 0) OnReadable();
                break;
            case FD_WRITE:
                if (error == 0 && !canSend_) FlushPending();
                break;
            case FD_CONNECT:
                if (error != 0)
                    onConnectFailed(error);
                else if (state_ != ConnectionState::Connected)
                    onConnected();
                break;
            case FD_CLOSE: {
                // Lines read before the close are handled first (an ERROR with the reason);
                // one of them may have ended the connection already.
                const uint64_t serial = connectionSerial_;
                resumeHeldLines();  // no slice runs here: every one of them
                if (serial != connectionSerial_) break;
                // A reset ends the connection just as an orderly close does.
                if (endReason_.empty())
                    endReason_ = cp949::fromUtf8(error == 0 ? "서버가 접속을 닫았습니다"
                                                            : "접속이 리셋되었습니다");
                ResetConnection();
                break;
            }
            default:
                break;
        }
    } catch (const std::exception& e) {
        showException(e.what());
    } catch (...) {
        showException("Unknown exception");
    }
}

void Connection::showException(const char* what) {
    // A reset that waited for the dispatcher must not be lost with the unwound stack.
    if (resetPending_ && !splitter_.cutting()) ResetConnection();
    prompter_.message(nullptr, what, "Quib");
}

void Connection::onConnected() {
    setState(ConnectionState::Connected);
    // Lines written before the connection existed go out after the registration.
    std::string early;
    if (!pendingOutput_.empty()) {
        early = pendingOutput_;
        pendingOutput_.clear();
    }
    canSend_ = true;
    registered_ = false;
    registrationTimer_.start();
    events_.connected();
    if (!early.empty()) queueOutput(early.data(), early.size());
    if (!pendingOutput_.empty()) FlushPending();
}

void Connection::onConnectFailed(int error) {
    appendStatusNote(statusLog_, "접속실패.. 서버에 연결하지 못했습니다 (오류 %d).\r\n", error);
    const bool quiet = reconnecting_;
    ResetConnection();
    if (!quiet) prompter_.message(nullptr, connectErrorText(error), cp949::fromUtf8("접속 오류"));
}

void Connection::endByUser() {
    userEnding_ = true;
    stopReconnecting();
    if (socket_) socket_->close();
    ResetConnection();
}

void Connection::ResetConnection() {
    if (splitter_.cutting()) {
        // A handler further up the stack is still working with the windows; finish there.
        resetPending_ = true;
        if (socket_) socket_->close();
        return;
    }
    resetPending_ = false;
    // A connection the user did not end, once welcomed, is tried again and keeps its windows.
    const bool lost = !userEnding_ && (registered_ || reconnecting_);
    events_.connectionEnded(lost);
    userEnding_ = false;
    registered_ = false;
    endReason_.clear();
    if (!lost) setState(ConnectionState::Idle);
    if (!CreateSocket()) {
        prompter_.message(nullptr, cp949::fromUtf8("-_-에러"), "-_-");
        reconnecting_ = false;
        setState(ConnectionState::Idle);
        return;
    }
    if (lost) {
        reconnecting_ = true;
        scheduleReconnect();
    }
}

void Connection::endConnectionLater(const char* noteUtf8) {
    statusLog_.appendRaw(cp949::fromUtf8(noteUtf8));
    if (socket_) socket_->close();
    pendingOutput_.clear();
    canSend_ = true;
    resetPending_ = true;
    // The caller may be a window that the reset destroys; let it return first.
    const uint64_t serial = connectionSerial_;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (serial == connectionSerial_ && resetPending_) ResetConnection();
        },
        Qt::QueuedConnection);
}

// ---- registration and reconnection ----

bool Connection::welcomed() {
    registrationTimer_.stop();
    registered_ = true;
    const bool rejoining = reconnecting_;
    reconnecting_ = false;
    backoff_.reset();
    return rejoining;
}

void Connection::setEndReason(std::string_view reason) {
    if (endReason_.empty()) endReason_.assign(reason);
}

void Connection::onRegistrationTimeout() {
    if (registered_ || state_ != ConnectionState::Connected) return;
    // A server that takes the connection but never speaks IRC: the attempt ends and the usual
    // waits between attempts follow.
    const int seconds = int(registrationTimer_.interval() / 1000);
    appendStatusNote(statusLog_,
                     "서버가 %d초 안에 접속을 받아들이지 않았습니다. 접속을 끊고 다시 "
                     "시도합니다.\r\n",
                     seconds);
    setEndReason(cp949::fromUtf8("서버가 응답하지 않습니다"));
    reconnecting_ = true;
    if (socket_) socket_->close();
    ResetConnection();
}

void Connection::scheduleReconnect() {
    waitLeft_ = backoff_.nextSeconds();
    appendStatusNote(statusLog_, "%d초 뒤에 다시 접속합니다.\r\n", waitLeft_);
    setState(ConnectionState::ReconnectWait);
    emit reconnectCountdown(waitLeft_);
    ticker_->start([this] { onReconnectTick(); });
}

void Connection::onReconnectTick() {
    if (state_ != ConnectionState::ReconnectWait) {
        ticker_->stop();
        return;
    }
    if (--waitLeft_ > 0) {
        emit reconnectCountdown(waitLeft_);
        return;
    }
    ticker_->stop();
    reconnectNow();
}

void Connection::reconnectNow() {
    // The server of the lost connection; nick and user come from the profile as ever.
    appendStatusNote(statusLog_, "다시 접속합니다 (%s:%s).\r\n", lastHost_.c_str(),
                     lastPort_.c_str());
    StartConnect(lastHost_, lastPort_);
}

void Connection::stopReconnecting() {
    ticker_->stop();
    reconnecting_ = false;
    waitLeft_ = 0;
    backoff_.reset();
}

// ---- sending ----

void Connection::sendLine(std::string_view line) {
    size_t length = std::min(line.size(), sendLine_.size() - 1);
    std::memcpy(sendLine_.data(), line.data(), length);
    const bool ended =
        length >= 2 && sendLine_[length - 2] == '\r' && sendLine_[length - 1] == '\n';
    if (line.size() > length || (length == sendLine_.size() - 1 && !ended)) {
        // Too long for one line: keep as much as fits, whole characters only, and still end
        // the line so the server does not join it with the next one.
        length = cp949::prefixLength({sendLine_.data(), length}, sendLine_.size() - 3);
        sendLine_[length++] = '\r';
        sendLine_[length++] = '\n';
    }
    sendLine_[length] = '\0';
    // One line is one protocol line: a line break inside the text (pasted into a one-line box)
    // would otherwise slip a second command to the server.
    if (length > 2)
        std::replace_if(
            sendLine_.data(), sendLine_.data() + length - 2,
            [](char c) { return c == '\r' || c == '\n'; }, ' ');
    writeLine(sendLine_.data(), length);
}

uint32_t Connection::localAddress() const {
    return socket_ && state_ == ConnectionState::Connected ? socket_->localAddress() : 0;
}

void Connection::writeLine(const char* data, size_t length) {
    if (resetPending_) return;  // the connection is closed and about to be reset
    // Behind queued text a line waits its turn, so that lines reach the server in order.
    if (!socket_ || state_ != ConnectionState::Connected || !pendingOutput_.empty()) {
        queueOutput(data, length);
        return;
    }
    size_t sent = 0;
    while (sent < length) {
        int64_t taken = socket_->send(data + sent, int64_t(length - sent));
        if (taken <= 0) {
            queueOutput(data + sent, length - sent);
            return;
        }
        sent += size_t(taken);
    }
    canSend_ = true;
}

void Connection::queueOutput(const char* data, size_t length) {
    if (pendingOutput_.size() + length > kPendingOutputLimit) {
        if (state_ == ConnectionState::Idle) {
            statusLog_.appendRaw(
                cp949::fromUtf8("보내지 못한 줄이 너무 많이 쌓여 줄을 버렸습니다.\r\n"));
            return;
        }
        endConnectionLater("서버가 받지 않은 내용이 너무 많이 쌓여 접속을 끊었습니다.\r\n");
        return;
    }
    pendingOutput_.append(data, length);
    canSend_ = false;
}

void Connection::FlushPending() {
    if (pendingOutput_.empty()) {
        prompter_.message(nullptr, "Critical Error!!!!", cp949::fromUtf8("Error-_-소스 재작성"));
        return;
    }
    if (!socket_) return;
    size_t sent = 0;
    while (sent < pendingOutput_.size()) {
        int64_t taken =
            socket_->send(pendingOutput_.data() + sent, int64_t(pendingOutput_.size() - sent));
        if (taken <= 0) break;
        sent += size_t(taken);
    }
    pendingOutput_.erase(0, sent);
    canSend_ = pendingOutput_.empty();
}

// ---- receiving ----

void Connection::OnReadable() {
    if (splitter_.cutting()) {
        // A handler runs a nested event loop; the socket holds the data until we ask again.
        readDeferred_ = true;
        return;
    }
    // What the kernel holds is taken chunk after chunk, for up to a slice of time: a burst (a
    // names listing, a flood) costs one turn of the event loop instead of one per chunk, and a
    // longer one still lets the windows paint between slices.  A slice spent in the middle of
    // a chunk leaves its remaining lines in the splitter for the next turn.
    sliceEndNs_ = coarseNowNs() + std::chrono::nanoseconds(readSlice_).count();
    struct SliceDone {
        int64_t& end;
        ~SliceDone() { end = 0; }
    } sliceDone{sliceEndNs_};
    resumeHeldLines();
    for (bool more = true; more || readDeferred_;) {
        if (splitter_.stopped()) break;
        readDeferred_ = false;
        if (!socket_ || resetPending_) return;
        int64_t received = socket_->recv(recvChunk_.data(), kChunkSize);
        // An error is dropped silently; an orderly close (0) is handled by the close event.
        if (received <= 0) break;
        SplitLines(recvChunk_.data(), size_t(received));
        more = received == kChunkSize && coarseNowNs() < sliceEndNs_;
    }
    if (splitter_.stopped()) heldLinesTimer_.start();
}

void Connection::SplitLines(const char* data, size_t length) {
    if (!data) return;
    const bool outermost = !splitter_.cutting();
    splitter_.feed(data, length);
    if (outermost) afterCut();
}

void Connection::afterCut() {
    events_.readDone();
    if (resetPending_) ResetConnection();
}

void Connection::resumeHeldLines() {
    if (!splitter_.stopped() || splitter_.cutting()) return;
    heldLinesTimer_.stop();
    splitter_.resume();
    afterCut();
}

void Connection::handleLine(std::string_view received) {
    const char* line = received.data();
    size_t length = received.size();
    // A NUL ends the text of its own line; the lines after it are unharmed.  The NUL comes
    // before the line's CR LF, so the copy with its own CR LF fits the line buffer.
    if (const void* nul = std::memchr(line, '\0', length)) {
        size_t kept = size_t(static_cast<const char*>(nul) - line);
        std::memcpy(lineBuffer_.data(), line, kept);
        lineBuffer_[kept++] = '\r';
        lineBuffer_[kept++] = '\n';
        line = lineBuffer_.data();
        length = kept;
    }
    noteErrorLine(std::string_view(line, length));
    events_.lineReceived(std::string_view(line, length));
}

void Connection::noteErrorLine(std::string_view line) {
    // "ERROR :Closing link ...": the server's last words, the reason the connection ends.  The
    // parser leaves such lines to the status log, so they are caught here.
    static constexpr std::string_view kError = "ERROR ";
    if (line.substr(0, kError.size()) != kError || !endReason_.empty()) return;
    line.remove_prefix(kError.size());
    if (!line.empty() && line.front() == ':') line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    endReason_.assign(line);
}

void Connection::noteDroppedLine(size_t length) {
    appendStatusNote(statusLog_, "너무 긴 줄을 버렸습니다 (%lld 바이트).\r\n",
                     static_cast<long long>(length));
}

}  // namespace quib
