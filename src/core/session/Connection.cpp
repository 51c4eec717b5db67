#include "core/session/Connection.h"

#include <time.h>

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/platform/Number.h"
#include "core/platform/Prompter.h"
#include "core/platform/Socket.h"
#include "core/platform/SocketErrorText.h"
#include "core/platform/TlsStream.h"
#include "core/session/StatusNotes.h"
#include "core/session/TlsTrust.h"

namespace quib {

namespace {

// The box of a connect that failed.
std::string connectFailedText(int error) {
    return cp949::fromUtf8("서버에 연결하지 못했습니다: ") + socketErrorText(error);
}

// The clock the read slices are measured on, read after every eighth line (a read costs some
// tens of nanoseconds, a line a microsecond).  The coarse clock would be cheaper, but it ticks
// every 4 ms on common kernels, which would let a slice of 5 ms run for 9.
int64_t nowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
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
      attempts_(statusLog, [this](const IpAddress& address,
                                  uint16_t port) { return connectSocketTo(address, port); }),
      splitter_(LineSplitter::LineEnd::CrLf, LineSplitter::Overlong::Drop, kLineCapacity,
                {[this](std::string_view line) {
                     handleLine(line);
                     // A line that opened a window (milliseconds) ends the slice at once.
                     if (sliceEndNs_ != 0 &&
                         (yieldPause_.count() > 0 ||
                          (++linesSinceClock_ % kLinesPerClockRead == 0 && nowNs() >= sliceEndNs_)))
                         splitter_.stop();
                 },
                 [this](size_t bytes) { noteDroppedLine(bytes); }}) {
    heldLinesTimer_.setSingleShot(true);
    heldLinesTimer_.setInterval(0);
    // As a read event, so that whatever goes wrong is caught where a read's would be.
    connect(&heldLinesTimer_, &QTimer::timeout, this, [this] { onSocketEvent(FD_READ, 0); });
    pendingOutput_.reserve(kRecvBufferSize);
    paceTimer_.setSingleShot(true);
    connect(&paceTimer_, &QTimer::timeout, this, [this] { sendDueLines(); });
    registrationTimer_.setSingleShot(true);
    registrationTimer_.setInterval(std::chrono::milliseconds(kRegistrationTimeout));
    connect(&registrationTimer_, &QTimer::timeout, this, [this] { onRegistrationTimeout(); });
    attemptTimer_.setSingleShot(true);
    attemptTimer_.setInterval(std::chrono::milliseconds(kAddressAnswerWait));
    connect(&attemptTimer_, &QTimer::timeout, this, [this] {
        if (state_ == ConnectionState::Connecting && attempts_.active())
            onConnectFailed(WsaError::TimedOut);
    });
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
    if (tls_)
        tls_->finishGracefully(pendingOutput_, wait);
    else
        socket_->finishGracefully(pendingOutput_, wait);
    pendingOutput_.clear();
}

void Connection::shutDown() {
    // No events may reach a half-destroyed owner.
    ticker_->stop();
    heldLinesTimer_.stop();
    registrationTimer_.stop();
    refreshStsPolicy();
    if (trust_) trust_->withdraw();
    tls_.reset();
    cancelLookup();
    attemptTimer_.stop();
    attempts_.clear();
    socket_.reset();
}

void Connection::setTicker(SecondTicker* ticker) {
    ticker_.choose(ticker);
}

// ---- socket and state ----

bool Connection::CreateSocket() {
    refreshStsPolicy();
    canSend_ = true;
    events_.connectionStarting();
    splitter_.clear();
    heldLinesTimer_.stop();
    registrationTimer_.stop();
    cancelLookup();
    attemptTimer_.stop();
    attempts_.clear();
    pendingOutput_.clear();
    forgetWaitingLines();
    readDeferred_ = false;
    upgradePort_ = 0;
    if (makeSocket()) return true;
    const std::string text = "socket() failed: " + std::to_string(socket_->lastError());
    socket_.reset();
    prompter_.message(nullptr, text, cp949::fromUtf8("오류"));
    return false;
}

bool Connection::makeSocket() {
    ++connectionSerial_;
    socketUsed_ = false;
    // A question about the last attempt's certificate has nothing left to decide; the TLS
    // layer goes before the socket it stands on.
    if (trust_) trust_->withdraw();
    tls_.reset();
    socket_.reset();
    auto socket = std::make_unique<Socket>();
    const bool valid = socket->isValid();
    if (valid)
        socket->setEventHandler([this](int event, int error) { onSocketEvent(event, error); });
    socket_ = std::move(socket);
    return valid;
}

void Connection::setState(ConnectionState state) {
    if (state_ == state) return;
    state_ = state;
    emit stateChanged(state);
}

bool Connection::StartConnect(const std::string& host, const std::string& port) {
    lastHost_ = host;
    lastPort_ = port;
    cancelLookup();
    attemptTimer_.stop();
    attempts_.clear();
    if (!socket_ && !CreateSocket()) {
        if (reconnecting_)
            scheduleReconnect();
        else
            setState(ConnectionState::Idle);
        return false;
    }
    // A plain server that asked for TLS, or a policy still in force for the host: TLS.
    bool secure = useTls_;
    activePort_ = portFromText(port);
    const std::optional<TlsTrust::StsPolicy> policy =
        trust_ ? trust_->stsPolicy(host, wallNow()) : std::nullopt;
    if (upgradePort_ != 0) {
        secure = true;
        activePort_ = upgradePort_;
        upgradePort_ = 0;
    } else if (!secure && policy) {
        secure = true;
        activePort_ = policy->port;
        appendStatusNote(statusLog_,
                         "이 서버(%s)는 보안 접속만 받겠다고 알려 왔습니다(STS). 평문 대신 포트 "
                         "%d에 SSL/TLS로 접속합니다.\r\n",
                         host.c_str(), int(activePort_));
    }
    // Every address tried gets a TLS layer over its socket (see connectSocketTo).
    secureAttempt_ = secure;
    tlsHost_ = host;
    if (const std::optional<IpAddress> literal = parseAddressLiteral(host)) {
        setState(ConnectionState::Connecting);
        return connectToAddresses({*literal}, false);
    }
    // A slow or dead name server must not freeze the windows: the lookup runs on a thread of
    // its own, and "접속취소" drops its answer.
    setState(ConnectionState::LookingUp);
    lookupAlive_ = std::make_shared<int>(0);
    lookUpLater(host, lookup_, lookupAlive_,
                [this](std::vector<IpAddress> found) { onAddressesFound(std::move(found)); });
    return true;
}

void Connection::cancelLookup() {
    lookupAlive_.reset();
}

void Connection::onAddressesFound(std::vector<IpAddress> addresses) {
    lookupAlive_.reset();
    if (state_ != ConnectionState::LookingUp) return;
    if (addresses.empty()) {
        statusLog_.appendRaw(cp949::fromUtf8("접속실패.. 주소를 찾을수 없습니다.\n"));
        // Every failure ends in a state that tells the truth: the next wait, or nothing.
        if (reconnecting_)
            scheduleReconnect();
        else
            setState(ConnectionState::Idle);
        return;
    }
    setState(ConnectionState::Connecting);
    connectToAddresses(std::move(addresses), true);
}

int Connection::connectSocketTo(const IpAddress& address, uint16_t port) {
    // A socket that tried an address is spent; a connect still under way on it is abandoned.
    if (socketUsed_ && !makeSocket()) return socket_->lastError();
    socketUsed_ = true;
    if (secureAttempt_ && !tls_) startTls(tlsHost_);
    return socket_->connectTo(address, port);
}

void Connection::watchAttempt() {
    if (attempts_.hasNext())
        attemptTimer_.start();
    else
        attemptTimer_.stop();
}

bool Connection::connectToAddresses(std::vector<IpAddress> addresses, bool tell) {
    // Also a connect that completed at once reports CONNECT through the event loop.
    if (attempts_.start(std::move(addresses), activePort_, tell)) {
        watchAttempt();
        return true;
    }
    const int result = attempts_.lastError();
    if (reconnecting_) {
        // No box for every attempt of a reconnection: a line, and the next wait.
        appendStatusNote(statusLog_, "접속실패.. 서버에 연결하지 못했습니다: %s\r\n",
                         socketErrorText(result).c_str());
        CreateSocket();
        scheduleReconnect();
        return false;
    }
    setState(ConnectionState::Idle);
    prompter_.message(nullptr, connectFailedText(result), cp949::fromUtf8("접속 오류"));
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
                    endReason_ = isTlsError(error)
                                     ? tlsErrorText(error)
                                     : cp949::fromUtf8(error == 0 ? "서버가 접속을 닫았습니다"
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
    attemptTimer_.stop();
    attempts_.connected();
    setState(ConnectionState::Connected);
    if (tls_)
        appendStatusNote(statusLog_, "보안 접속(TLS)으로 연결되었습니다 (%s).\r\n",
                         tls_->sessionDescription().c_str());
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
    if (!early.empty() && !events_.takeEarlyOutput(early)) queueOutput(early.data(), early.size());
    if (!pendingOutput_.empty()) FlushPending();
}

void Connection::onConnectFailed(int error) {
    attemptTimer_.stop();
    if (isTlsError(error)) {
        onTlsFailed(error);
        return;
    }
    if (attempts_.active()) {
        if (attempts_.failed(error)) {
            watchAttempt();
            return;
        }
        // The last address's reason (it may have failed at once).
        error = attempts_.lastError();
    }
    appendStatusNote(statusLog_, "접속실패.. 서버에 연결하지 못했습니다: %s\r\n",
                     socketErrorText(error).c_str());
    const bool quiet = reconnecting_;
    ResetConnection();
    if (!quiet) prompter_.message(nullptr, connectFailedText(error), cp949::fromUtf8("접속 오류"));
}

// ---- TLS ----

void Connection::setSecurity(bool useTls, std::string certFile) {
    useTls_ = useTls;
    certFile_ = std::move(certFile);
}

void Connection::useTrustFile(const QString& certsIniPath) {
    trust_ = std::make_unique<TlsTrust>(certsIniPath);
}

void Connection::setCertificatePrompter(CertificatePrompter* prompter) {
    if (trust_) trust_->setPrompter(prompter);
}

void Connection::startTls(const std::string& host) {
    tls_ =
        std::make_unique<TlsStream>(*socket_, TlsStream::Options{host, certFile_},
                                    [this](int event, int error) { onSocketEvent(event, error); });
    tls_->setCertificateCheck(
        [this](const TlsPeerCertificate& certificate) { onCertificate(certificate); });
}

void Connection::onCertificate(const TlsPeerCertificate& certificate) {
    if (!trust_) {
        if (certificate.verified())
            tls_->approve();
        else
            tls_->refuse(TlsError::Certificate);
        return;
    }
    // Only when a window will really ask: a pinned certificate, or one accepted earlier in this
    // run, passes without one.
    if (trust_->willAsk(lastHost_, activePort_, certificate))
        appendStatusNote(statusLog_,
                         "서버 인증서를 확인할 수 없습니다. 인증서 창에서 허용하거나 거부할 "
                         "때까지 접속이 기다립니다.\r\n");
    const uint64_t serial = connectionSerial_;
    trust_->check(lastHost_, activePort_, certificate, [this, serial](TlsTrust::Decision decision) {
        if (serial != connectionSerial_ || !tls_) return;
        if (decision == TlsTrust::Decision::Accept) {
            if (tls_->approve()) return;
            // The server left while the user decided: the accepted certificate
            // lets the next attempt through at once.
            appendStatusNote(statusLog_,
                             "서버가 기다리는 동안 접속을 끊어 다시 "
                             "접속합니다.\r\n");
            CreateSocket();
            StartConnect(lastHost_, lastPort_);
            return;
        }
        tls_->refuse(decision == TlsTrust::Decision::Reject ? TlsError::Rejected
                                                            : TlsError::Certificate);
    });
}

void Connection::onTlsFailed(int error) {
    std::string detail = tls_ ? tls_->failureDetail() : std::string();
    if (error == TlsError::Certificate && tls_)
        for (const QString& problem : tls_->peerCertificate().problems) {
            if (!detail.empty()) detail += " ";
            detail += cp949::fromUnicode(problem);
        }
    const std::string text = tlsErrorText(error);
    statusLog_.appendRaw(cp949::fromUtf8("접속실패.. ") + text +
                         (detail.empty() ? std::string() : " (" + detail + ")") + "\r\n");
    if (error == TlsError::Rejected) {
        // The user's no: this attempt ends and no other follows.
        userEnding_ = true;
        stopReconnecting();
        ResetConnection();
        return;
    }
    const bool quiet = reconnecting_;
    ResetConnection();
    if (!quiet) prompter_.message(nullptr, detail.empty() ? text : text + "\n\n" + detail, "Error");
}

bool Connection::applyStsPolicy(std::optional<uint16_t> port,
                                std::optional<int64_t> durationSeconds) {
    if (!tls_) return port && upgradeToTls(*port);
    // Only a policy that came over TLS is kept: a plain one could have been forged.
    if (durationSeconds && trust_ && state_ == ConnectionState::Connected) {
        trust_->storeStsPolicy(lastHost_, activePort_, *durationSeconds, wallNow());
        stsDuration_ = std::max<int64_t>(0, *durationSeconds);
        stsPort_ = activePort_;
        stsHost_ = lastHost_;
    }
    return false;
}

int64_t Connection::wallNow() const {
    return wallClock_ ? wallClock_() : QDateTime::currentSecsSinceEpoch();
}

void Connection::refreshStsPolicy() {
    // The duration counts from the last time the policy was in force on a connection: a
    // session that outlasts it keeps the host off plain text all the same.
    const int64_t duration = std::exchange(stsDuration_, 0);
    if (duration > 0 && trust_) trust_->storeStsPolicy(stsHost_, stsPort_, duration, wallNow());
}

bool Connection::upgradeToTls(uint16_t port) {
    if (tls_ || port == 0 || state_ != ConnectionState::Connected) return false;
    appendStatusNote(statusLog_,
                     "서버가 보안 접속을 요구합니다(STS). 접속을 끊고 포트 %d에 SSL/TLS로 다시 "
                     "접속합니다.\r\n",
                     int(port));
    if (registered_) {
        // The others see us leave rather than time out.
        sendLine("QUIT\r\n");
        setEndReason(cp949::fromUtf8("보안 접속(TLS)으로 다시 접속합니다"));
    }
    if (socket_) socket_->close();
    upgradePort_ = port;
    // The handler that read the policy may be further up the stack: start over after it.
    const uint64_t serial = connectionSerial_;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (serial != connectionSerial_ || upgradePort_ == 0) return;
            const uint16_t tlsPort = upgradePort_;
            if (registered_) {
                // As after a lost connection: the windows wait offline, and the secure
                // welcome joins their channels again.
                events_.connectionEnded(true);
                registered_ = false;
                endReason_.clear();
                reconnecting_ = true;
            }
            CreateSocket();
            upgradePort_ = tlsPort;
            StartConnect(lastHost_, lastPort_);
        },
        Qt::QueuedConnection);
    return true;
}

int64_t Connection::transportSend(const char* data, int64_t length) {
    return tls_ ? tls_->send(data, length) : socket_->send(data, length);
}

int64_t Connection::transportRecv(char* buffer, int64_t length) {
    return tls_ ? tls_->recv(buffer, length) : socket_->recv(buffer, length);
}

void Connection::endByUser() {
    userEnding_ = true;
    stopReconnecting();
    cancelLookup();
    attemptTimer_.stop();
    attempts_.clear();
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
    const std::string_view formatted(sendLine_.data(), length);
    if (!pacer_.offer(formatted, SendPacer::classify(formatted),
                      SendPacer::Clock::now())) {
        if (!paceTimer_.isActive()) sendDueLines();
        emit linesWaitingChanged(int(pacer_.waiting()));
        return;
    }
    writeLine(sendLine_.data(), length);
}

void Connection::sendDueLines() {
    const size_t before = pacer_.waiting();
    const auto now = SendPacer::Clock::now();
    while (std::optional<std::string> line = pacer_.takeDue(now)) writeLine(line->data(), line->size());
    if (const auto due = pacer_.nextDue(SendPacer::Clock::now())) {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - SendPacer::Clock::now());
        paceTimer_.start(std::max(wait, std::chrono::milliseconds(1)));
    } else {
        paceTimer_.stop();
    }
    if (pacer_.waiting() != before) emit linesWaitingChanged(int(pacer_.waiting()));
}

size_t Connection::dropWaitingLines() {
    const size_t dropped = pacer_.dropNormal();
    if (dropped > 0) {
        if (pacer_.waiting() == 0) paceTimer_.stop();
        emit linesWaitingChanged(int(pacer_.waiting()));
    }
    return dropped;
}

void Connection::forgetWaitingLines() {
    paceTimer_.stop();
    const size_t hadWaiting = pacer_.waiting();
    const size_t unsent = pacer_.restart(SendPacer::Clock::now());
    if (unsent > 0)
        appendStatusNote(statusLog_, "접속이 끊겨 보내지 못한 줄이 %zu줄 있습니다.\r\n", unsent);
    if (hadWaiting > 0) emit linesWaitingChanged(0);
}

uint32_t Connection::localAddress() const {
    return socket_ && state_ == ConnectionState::Connected ? socket_->localAddress() : 0;
}

IpAddress Connection::localIpAddress() const {
    return socket_ && state_ == ConnectionState::Connected ? socket_->localIpAddress()
                                                           : IpAddress{};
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
        int64_t taken = transportSend(data + sent, int64_t(length - sent));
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
            transportSend(pendingOutput_.data() + sent, int64_t(pendingOutput_.size() - sent));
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
    // The socket holds what came meanwhile (it tells again once it is read).
    if (yielding_ && heldLinesTimer_.isActive()) return;
    yielding_ = false;
    // What the kernel holds is taken chunk after chunk, for up to a slice of time: a burst (a
    // names listing, a flood) costs one turn of the event loop instead of one per chunk, and a
    // longer one still lets the windows paint between slices.  A slice spent in the middle of
    // a chunk leaves its remaining lines in the splitter for the next turn.
    sliceEndNs_ = nowNs() + std::chrono::nanoseconds(readSlice_).count();
    struct SliceDone {
        int64_t& end;
        ~SliceDone() { end = 0; }
    } sliceDone{sliceEndNs_};
    resumeHeldLines();
    for (bool more = true; more || readDeferred_;) {
        if (splitter_.stopped()) break;
        readDeferred_ = false;
        if (!socket_ || resetPending_) return;
        int64_t received = transportRecv(recvChunk_.data(), kChunkSize);
        // An error is dropped silently; an orderly close (0) is handled by the close event.
        if (received <= 0) break;
        SplitLines(recvChunk_.data(), size_t(received));
        more = received == kChunkSize && nowNs() < sliceEndNs_;
    }
    if (splitter_.stopped()) {
        yielding_ = yieldPause_.count() > 0;
        heldLinesTimer_.start(yieldPause_);
    }
    yieldPause_ = std::chrono::milliseconds(0);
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
