// The connection side of MainSock: socket and state, registration, sending with its queue, and
// cutting the received stream into lines.
#include "core/session/MainSock.h"

#include <time.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/irc/DccOfferHandler.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/platform/IniFile.h"
#include "core/platform/Number.h"
#include "core/platform/Prompter.h"
#include "core/platform/Socket.h"
#include "core/session/ConnectErrors.h"
#include "core/session/EventTexts.h"
#include "core/session/QtSecondTicker.h"
#include "core/setup/ConnectionProfile.h"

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

void printTo(std::string& out, const char* format, long long number) {
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, format, number);
    if (n > 0) out.assign(buffer, std::min(size_t(n), sizeof buffer - 1));
}

}  // namespace

MainSock::MainSock(SessionContext context, QObject* parent)
    : QObject(parent),
      context_(context),
      windows_(context.windowFactory, context.chatLog),
      noDcc_(std::make_unique<DccOfferHandler>()),
      privateWindows_(
          context.privateWindowFactory
              ? std::make_unique<PrivateWindowList>(*context.privateWindowFactory, context.chatLog)
              : nullptr),
      handlers_({*this, windows_, context.joinedChannels, context.prompter, context.statusLog,
                 *this, noDcc_.get(), privateWindows_.get(), context.channelList}),
      splitter_(LineSplitter::LineEnd::CrLf, LineSplitter::Overlong::Drop, kLineCapacity,
                {[this](std::string_view line) {
                     dispatchCompleteLine(line);
                     if (sliceEndNs_ != 0 && coarseNowNs() >= sliceEndNs_) splitter_.stop();
                 },
                 [this](size_t bytes) { noteDroppedLine(bytes); }}) {
    dccHandler_ = noDcc_.get();
    setTicker(nullptr);
    namesTimer_.setSingleShot(true);
    namesTimer_.setInterval(kNamesWaitMs);
    connect(&namesTimer_, &QTimer::timeout, this, [this] { handlers_.commitQueuedNames(); });
    heldLinesTimer_.setSingleShot(true);
    heldLinesTimer_.setInterval(0);
    // As a read event, so that whatever goes wrong is caught where a read's would be.
    connect(&heldLinesTimer_, &QTimer::timeout, this, [this] { onSocketEvent(FD_READ, 0); });
    pendingOutput_.reserve(kRecvBufferSize);
    ownNick_.reserve(kNickCapacity);
}

MainSock::~MainSock() {
    // No events may reach a half-destroyed object while the channel windows close.
    if (ticker_) ticker_->stop();
    socket_.reset();
}

void MainSock::setTicker(SecondTicker* ticker) {
    if (ticker_) ticker_->stop();
    if (ticker) {
        ticker_ = ticker;
        return;
    }
    if (!ownTicker_) ownTicker_ = std::make_unique<QtSecondTicker>();
    ticker_ = ownTicker_.get();
}

// ---- socket and state ----

bool MainSock::CreateSocket() {
    canSend_ = true;
    // Ids must stay unique among live records, and DCC records outlive the connection.
    if (dccSessions_.empty()) dccCount_ = 0;
    handlers_.reset();
    splitter_.clear();
    heldLinesTimer_.stop();
    pendingOutput_.clear();
    readDeferred_ = false;
    ++connectionSerial_;

    socket_.reset();
    auto socket = std::make_unique<Socket>();
    if (!socket->isValid()) {
        std::string text;
        printTo(text, "socket() failed: %lld", socket->lastError());
        context_.prompter.message(nullptr, text, "Error!");
        return false;
    }
    socket->setEventHandler([this](int event, int error) { onSocketEvent(event, error); });
    socket_ = std::move(socket);
    return true;
}

void MainSock::setState(ConnectionState state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

bool MainSock::StartConnect(const std::string& host, const std::string& port) {
    setState(ConnectionState::Connecting);
    lastHost_ = host;
    lastPort_ = port;
    if (!socket_ && !CreateSocket()) return false;

    std::optional<uint32_t> address = parseDottedAddress(host);
    if (!address) address = resolveIPv4(host);
    if (!address) {
        context_.statusLog.appendRaw(cp949::fromUtf8("접속실패.. 주소를 찾을수 없습니다.\n"));
        if (reconnecting_) scheduleReconnect();
        return false;
    }
    int result = socket_->connectTo(*address, portFromText(port));
    // Also a connect that completed at once reports CONNECT through the event loop.
    if (result == WsaError::NoError || result == WsaError::WouldBlock) return true;
    if (reconnecting_) {
        // No box for every attempt of a reconnection: a line, and the next wait.
        logFormatted("접속실패.. %s\r\n", connectErrorText(result).c_str());
        CreateSocket();
        scheduleReconnect();
        return false;
    }
    context_.prompter.message(nullptr, connectErrorText(result), "Error");
    return false;
}

void MainSock::onSocketEvent(int event, int error) {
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

void MainSock::showException(const char* what) {
    // A reset that waited for the dispatcher must not be lost with the unwound stack.
    if (resetPending_ && !splitter_.cutting()) ResetConnection();
    context_.prompter.message(nullptr, what, "Quib");
}

void MainSock::onConnected() {
    setState(ConnectionState::Connected);
    // Lines written before the connection existed go out after the registration.
    std::string early;
    if (!pendingOutput_.empty()) {
        early = pendingOutput_;
        pendingOutput_.clear();
    }
    canSend_ = true;
    Register();
    if (!early.empty()) queueOutput(early.data(), early.size());
    if (!pendingOutput_.empty()) FlushPending();
}

void MainSock::onConnectFailed(int error) {
    std::string note;
    printTo(note, cp949::fromUtf8("접속실패.. 서버에 연결하지 못했습니다 (오류 %lld).\r\n").c_str(),
            error);
    context_.statusLog.appendRaw(note);
    const bool quiet = reconnecting_;
    ResetConnection();
    if (!quiet) context_.prompter.message(nullptr, connectErrorText(error), "Error");
}

void MainSock::Register() {
    const ConnectionProfile& profile = context_.profile;
    if (!profile.serverPassword.empty()) Send("PASS %s\r\n", profile.serverPassword.c_str());
    Send("NICK %s\r\n", profile.nickName.c_str());
    Send("USER %s %s * :%s\r\n", profile.userId.c_str(), profile.modeDigit.c_str(),
         profile.realName.c_str());
    setOwnNick(profile.nickName);
    registered_ = false;
    nickRetry_ = NickRetry(profile.nickName, profile.altNickName);
}

void MainSock::DisconnectExecute() {
    Send("QUIT :Quib Version Alpha 1\r\n");
    userEnding_ = true;
    stopReconnecting();
    if (socket_) socket_->close();
    ResetConnection();
}

void MainSock::CancelConnectExecute() {
    userEnding_ = true;
    stopReconnecting();
    if (socket_) socket_->close();
    ResetConnection();
}

void MainSock::ResetConnection() {
    if (splitter_.cutting()) {
        // A handler further up the stack is still working with the windows; finish there.
        resetPending_ = true;
        if (socket_) socket_->close();
        return;
    }
    resetPending_ = false;
    // A connection the user did not end, once welcomed, is tried again and keeps its windows.
    const bool lost = !userEnding_ && (registered_ || reconnecting_);
    context_.joinedChannels.clear();
    if (lost)
        keepWindowsAfterDrop();
    else
        windows_.clear();
    userEnding_ = false;
    registered_ = false;
    endReason_.clear();
    if (!ownNick_.empty()) saveOwnNick();
    if (!lost) setState(ConnectionState::Idle);
    if (!CreateSocket()) {
        context_.prompter.message(nullptr, cp949::fromUtf8("-_-에러"), "-_-");
        reconnecting_ = false;
        setState(ConnectionState::Idle);
        return;
    }
    if (lost) {
        reconnecting_ = true;
        scheduleReconnect();
    }
}

// ---- connection life ----

std::optional<std::string> MainSock::typedOrigin() const {
    // An error reply comes at once; one long after was not to what was typed.
    constexpr auto kRecent = std::chrono::seconds(10);
    if (typedOrigin_ && std::chrono::steady_clock::now() - typedAt_ < kRecent) return typedOrigin_;
    return std::nullopt;
}

void MainSock::statusNote(std::string_view displayLine) {
    context_.statusLog.appendDisplayLine(displayLine);
}

void MainSock::endingReason(std::string_view reason) {
    if (endReason_.empty()) endReason_.assign(reason);
}

bool MainSock::nickRefused(std::string_view nick, std::string_view reason) {
    if (registered_) return false;
    const std::string refused(nick);
    const std::string words(reason);
    std::optional<std::string> next = nickRetry_.next();
    if (!next) {
        logFormatted(
            "닉네임 \"%s\"을(를) 쓸 수 없습니다 (%s). 더 시도할 닉네임이 없으니 "
            "접속을 끊고 닉네임을 바꿔 주세요.\r\n",
            refused.c_str(), words.c_str());
        return true;
    }
    logFormatted("닉네임 \"%s\"을(를) 쓸 수 없습니다 (%s). \"%s\"(으)로 다시 시도합니다.\r\n",
                 refused.c_str(), words.c_str(), next->c_str());
    Send("NICK %s\r\n", next->c_str());
    setOwnNick(*next);
    return true;
}

void MainSock::welcomeReceived() {
    registered_ = true;
    const bool rejoining = reconnecting_;
    reconnecting_ = false;
    backoff_.reset();
    // The nick the server accepted is the one kept for the next start.
    saveOwnNick();
    if (rejoining) {
        windows_.forEach([this](Channel& channel) {
            if (!channel.state.offline()) return;
            const std::string& name = channel.state.name();
            if (channel.state.key().empty())
                Send("JOIN %s\r\n", name.c_str());
            else
                Send("JOIN %s %s\r\n", name.c_str(), channel.state.key().c_str());
        });
    }
    emit welcomed();
}

void MainSock::keepWindowsAfterDrop() {
    std::string reason = endReason_;
    if (reason.empty()) reason = cp949::fromUtf8("접속이 끊어졌습니다");
    const std::string shown = eventText::connectionLost(reason.substr(0, reason.find('\0')));
    windows_.forEach([&](Channel& channel) {
        // A failed attempt of the reconnection finds them already marked.
        if (channel.state.offline()) return;
        channel.state.setOffline(true);
        channel.state.clearMembers();
        handlers_.ShowLine(channel.state.name(), shown);
    });
    // A failed attempt of the reconnection has its own line already.
    if (registered_) logFormatted("서버와의 접속이 끊어졌습니다 (%s).\r\n", reason.c_str());
}

void MainSock::scheduleReconnect() {
    waitLeft_ = backoff_.nextSeconds();
    logFormatted("%d초 뒤에 다시 접속합니다.\r\n", waitLeft_);
    setState(ConnectionState::ReconnectWait);
    emit reconnectCountdown(waitLeft_);
    ticker_->start([this] { onReconnectTick(); });
}

void MainSock::onReconnectTick() {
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

void MainSock::reconnectNow() {
    // The server of the lost connection; nick and user come from the profile as ever.
    logFormatted("다시 접속합니다 (%s:%s).\r\n", lastHost_.c_str(), lastPort_.c_str());
    StartConnect(lastHost_, lastPort_);
}

void MainSock::stopReconnecting() {
    ticker_->stop();
    reconnecting_ = false;
    waitLeft_ = 0;
    backoff_.reset();
}

void MainSock::logFormatted(const char* formatUtf8, ...) {
    const std::string format = cp949::fromUtf8(formatUtf8);
    char buffer[1024];
    va_list args;
    va_start(args, formatUtf8);
    const int n = std::vsnprintf(buffer, sizeof buffer, format.c_str(), args);
    va_end(args);
    if (n <= 0) return;
    size_t length = std::min(size_t(n), sizeof buffer - 1);
    length = cp949::prefixLength({buffer, length}, length);
    context_.statusLog.appendRaw(std::string_view(buffer, length));
}

void MainSock::endConnectionLater(const char* noteUtf8) {
    logNote(noteUtf8);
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

void MainSock::logNote(const char* noteUtf8) {
    context_.statusLog.appendRaw(cp949::fromUtf8(noteUtf8));
}

void MainSock::setOwnNick(std::string_view nick) {
    const std::string_view kept = nick.substr(0, cp949::prefixLength(nick, kNickCapacity - 1));
    if (kept == ownNick_) return;
    ownNick_.assign(kept);
    emit ownNickChanged();
}

void MainSock::saveOwnNick() {
    context_.paths.settings().writeString("MyInfo", "NickName", ownNick_);
}

void MainSock::setDccHandler(DccOfferHandler* handler) {
    dccHandler_ = handler ? handler : noDcc_.get();
    handlers_.setDccHandler(*dccHandler_);
}

// ---- sending ----

void MainSock::sendLine(std::string_view line) {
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

void MainSock::typedLineSent(std::string_view windowTarget) {
    typedOrigin_ = std::string(windowTarget);
    typedAt_ = std::chrono::steady_clock::now();
}

uint32_t MainSock::localAddress() const {
    return socket_ && state_ == ConnectionState::Connected ? socket_->localAddress() : 0;
}

void MainSock::writeLine(const char* data, size_t length) {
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

void MainSock::queueOutput(const char* data, size_t length) {
    if (pendingOutput_.size() + length > kPendingOutputLimit) {
        if (state_ == ConnectionState::Idle) {
            logNote("보내지 못한 줄이 너무 많이 쌓여 줄을 버렸습니다.\r\n");
            return;
        }
        endConnectionLater("서버가 받지 않은 내용이 너무 많이 쌓여 접속을 끊었습니다.\r\n");
        return;
    }
    pendingOutput_.append(data, length);
    canSend_ = false;
}

void MainSock::FlushPending() {
    if (pendingOutput_.empty()) {
        context_.prompter.message(nullptr, "Critical Error!!!!",
                                  cp949::fromUtf8("Error-_-소스 재작성"));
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

void MainSock::OnReadable() {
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

void MainSock::SplitLines(const char* data, size_t length) {
    if (!data) return;
    const bool outermost = !splitter_.cutting();
    splitter_.feed(data, length);
    if (outermost) afterCut();
}

void MainSock::afterCut() {
    handlers_.readDone();
    // A names listing whose end reply is not here yet waits for the next read; one that never
    // ends goes into its list a moment later anyway.
    if (handlers_.namesQueued() && !namesTimer_.isActive()) namesTimer_.start();
    if (resetPending_) ResetConnection();
}

void MainSock::resumeHeldLines() {
    if (!splitter_.stopped() || splitter_.cutting()) return;
    heldLinesTimer_.stop();
    splitter_.resume();
    afterCut();
}

void MainSock::dispatchCompleteLine(std::string_view received) {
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
    if (!handlers_.isOwnListingLine(std::string_view(line, length)))
        context_.statusLog.appendRaw(std::string_view(line, length));
    noteErrorLine(std::string_view(line, length));
    try {
        DispatchLine(line, length);
    } catch (const std::exception& e) {
        // One faulty handler must not cost the lines after it, nor stop the reading while
        // someone reads about it.
        context_.prompter.notify(nullptr, e.what(), "Quib", {});
    }
}

void MainSock::noteErrorLine(std::string_view line) {
    // "ERROR :Closing link ...": the server's last words, the reason the connection ends.  The
    // parser leaves such lines to the status log, so they are caught here.
    static constexpr std::string_view kError = "ERROR ";
    if (line.substr(0, kError.size()) != kError || !endReason_.empty()) return;
    line.remove_prefix(kError.size());
    if (!line.empty() && line.front() == ':') line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    endReason_.assign(line);
}

void MainSock::noteDroppedLine(size_t length) {
    static constexpr char kFormatUtf8[] = "너무 긴 줄을 버렸습니다 (%lld 바이트).\r\n";
    std::string note;
    printTo(note, cp949::fromUtf8(kFormatUtf8).c_str(), static_cast<long long>(length));
    context_.statusLog.appendRaw(note);
}

void MainSock::DispatchLine(const char* line, size_t length) {
    if (!line || length <= 1) return;
    ParsedLine parsed;
    if (!parseLine(std::string_view(line, length), workCopy_.data(), parsed)) return;
    handlers_.dispatch(parsed);
}

void MainSock::ShowLine(std::string_view channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    handlers_.ShowLine(channel, format, args);
    va_end(args);
}

void MainSock::ApplyToNick(std::string_view action, std::string_view newNick,
                           std::string_view oldNick, const char* format, ...) {
    va_list args;
    va_start(args, format);
    handlers_.ApplyToNick(action, newNick, oldNick, format, args);
    va_end(args);
}

void MainSock::RemoveNickFromChannel(std::string_view nick, std::string_view channel) {
    handlers_.RemoveNickFromChannel(nick, channel);
}

void MainSock::ApplyNickMode(std::string_view argument, std::string_view channel,
                             std::string_view mode) {
    handlers_.ApplyNickMode(argument, channel, mode);
}

void MainSock::StartDccOffer(const char* kind, const std::string& nick) {
    DCCSock& record = DccSessions().add(nextDccId());
    record.kind = kind;
    record.peerNick = nick;
    if (record.kind == "SCHT") record.argument = "chat";
    if (!dccHandler().StartDccConnection(record)) DccSessions().remove(&record);
}

}  // namespace quib
