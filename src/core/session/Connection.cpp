#include "core/session/Connection.h"

#include <exception>
#include <optional>
#include <utility>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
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

}  // namespace

Connection::Connection(ConnectionEvents& events, Prompter& prompter, LineStore& statusLog,
                       QObject* parent)
    : QObject(parent),
      events_(events),
      prompter_(prompter),
      statusLog_(statusLog),
      addresses_(
          statusLog,
          [this](const IpAddress& address, uint16_t port) {
              return connectSocketTo(address, port);
          },
          [this] {
              if (state_ == ConnectionState::Connecting && addresses_.active())
                  onConnectFailed(WsaError::TimedOut);
          }),
      reconnection_({.waiting = [this] { return state_ == ConnectionState::ReconnectWait; },
                     .countdown = [this](int secondsLeft) { emit reconnectCountdown(secondsLeft); },
                     .due = [this] { reconnectNow(); },
                     .registrationTimedOut = [this] { onRegistrationTimeout(); }}),
      reader_(statusLog,
              {.receive = [this](char* buffer,
                                 int64_t length) { return transportRecv(buffer, length); },
               .readable = [this] { return socket_ && !resetPending_; },
               .line = [this](std::string_view line) { handleLine(line); },
               .cutDone = [this] { afterCut(); },
               // As a read event, so that whatever goes wrong is caught where a read's would be.
               .readAgain = [this] { onSocketEvent(FD_READ, 0); }}),
      output_(statusLog,
              {.transmit = [this](const char* data,
                                  int64_t length) { return transportSend(data, length); },
               .open = [this] { return socket_ && state_ == ConnectionState::Connected; },
               .ending = [this] { return resetPending_; },
               .overflow = [this] { onOutputOverflow(); },
               .waitingChanged = [this](int count) { emit linesWaitingChanged(count); }}) {}

Connection::~Connection() {
    shutDown();
}

void Connection::sayGoodbye(std::string_view line, std::chrono::milliseconds wait) {
    if (!socket_ || state_ != ConnectionState::Connected || resetPending_) return;
    sendLine(line);
    if (tls_)
        tls_->finishGracefully(output_.pending(), wait);
    else
        socket_->finishGracefully(output_.pending(), wait);
    output_.dropPending();
}

void Connection::shutDown() {
    // No events may reach a half-destroyed owner.
    reconnection_.stopTicker();
    reader_.stopHeldLines();
    reconnection_.stopRegistrationClock();
    security_.refreshStsPolicy();
    if (TlsTrust* trust = security_.trust()) trust->withdraw();
    tls_.reset();
    addresses_.clear();
    socket_.reset();
}

// ---- socket and state ----

bool Connection::CreateSocket() {
    security_.refreshStsPolicy();
    events_.connectionStarting();
    reader_.clear();
    reconnection_.stopRegistrationClock();
    addresses_.clear();
    output_.restart();
    security_.setUpgradePort(0);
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
    if (TlsTrust* trust = security_.trust()) trust->withdraw();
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
    addresses_.clear();
    if (!socket_ && !CreateSocket()) {
        if (reconnection_.active())
            scheduleReconnect();
        else
            setState(ConnectionState::Idle);
        return false;
    }
    const SecurityPolicy::Attempt attempt = security_.nextAttempt(host, port);
    activePort_ = attempt.port;
    if (attempt.reason == SecurityPolicy::Reason::KeptPolicy)
        appendStatusNote(statusLog_,
                         "이 서버(%s)는 보안 접속만 받겠다고 알려 왔습니다(STS). 평문 대신 포트 "
                         "%d에 SSL/TLS로 접속합니다.\r\n",
                         host.c_str(), int(activePort_));
    // Every address tried gets a TLS layer over its socket (see connectSocketTo).
    secureAttempt_ = attempt.secure;
    tlsHost_ = host;
    if (const std::optional<IpAddress> literal = parseAddressLiteral(host)) {
        setState(ConnectionState::Connecting);
        return connectToAddresses({*literal}, false);
    }
    // A slow or dead name server must not freeze the windows: the lookup runs on a thread of
    // its own, and "접속취소" drops its answer.
    setState(ConnectionState::LookingUp);
    addresses_.lookUp(host,
                      [this](std::vector<IpAddress> found) { onAddressesFound(std::move(found)); });
    return true;
}

void Connection::onAddressesFound(std::vector<IpAddress> addresses) {
    if (state_ != ConnectionState::LookingUp) return;
    if (addresses.empty()) {
        statusLog_.appendRaw(cp949::fromUtf8("접속실패.. 주소를 찾을수 없습니다.\n"));
        // Every failure ends in a state that tells the truth: the next wait, or nothing.
        if (reconnection_.active())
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

bool Connection::connectToAddresses(std::vector<IpAddress> addresses, bool tell) {
    // Also a connect that completed at once reports CONNECT through the event loop.
    if (addresses_.start(std::move(addresses), activePort_, tell)) return true;
    const int result = addresses_.lastError();
    if (reconnection_.active()) {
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
                if (error == 0) reader_.read();
                break;
            case FD_WRITE:
                if (error == 0 && !output_.canSend()) FlushPending();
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
                reader_.resumeHeldLines();  // no slice runs here: every one of them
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
    if (resetPending_ && !reader_.cutting()) ResetConnection();
    prompter_.message(nullptr, what, "Quib");
}

void Connection::onConnected() {
    addresses_.connected();
    setState(ConnectionState::Connected);
    if (tls_)
        appendStatusNote(statusLog_, "보안 접속(TLS)으로 연결되었습니다 (%s).\r\n",
                         tls_->sessionDescription().c_str());
    // Lines written before the connection existed go out after the registration.
    const std::string early = output_.takePending();
    registered_ = false;
    reconnection_.startRegistrationClock();
    events_.connected();
    if (!early.empty() && !events_.takeEarlyOutput(early))
        output_.queue(early.data(), early.size());
    if (!output_.pending().empty()) FlushPending();
}

void Connection::onConnectFailed(int error) {
    addresses_.stopWaiting();
    if (isTlsError(error)) {
        onTlsFailed(error);
        return;
    }
    if (addresses_.active()) {
        if (addresses_.failed(error)) return;
        // The last address's reason (it may have failed at once).
        error = addresses_.lastError();
    }
    appendStatusNote(statusLog_, "접속실패.. 서버에 연결하지 못했습니다: %s\r\n",
                     socketErrorText(error).c_str());
    const bool quiet = reconnection_.active();
    ResetConnection();
    if (!quiet) prompter_.message(nullptr, connectFailedText(error), cp949::fromUtf8("접속 오류"));
}

// ---- TLS ----

void Connection::startTls(const std::string& host) {
    tls_ =
        std::make_unique<TlsStream>(*socket_, TlsStream::Options{host, security_.certFile()},
                                    [this](int event, int error) { onSocketEvent(event, error); });
    tls_->setCertificateCheck(
        [this](const TlsPeerCertificate& certificate) { onCertificate(certificate); });
}

void Connection::onCertificate(const TlsPeerCertificate& certificate) {
    TlsTrust* trust = security_.trust();
    if (!trust) {
        if (certificate.verified())
            tls_->approve();
        else
            tls_->refuse(TlsError::Certificate);
        return;
    }
    // Only when a window will really ask: a pinned certificate, or one accepted earlier in this
    // run, passes without one.
    if (trust->willAsk(lastHost_, activePort_, certificate))
        appendStatusNote(statusLog_,
                         "서버 인증서를 확인할 수 없습니다. 인증서 창에서 허용하거나 거부할 "
                         "때까지 접속이 기다립니다.\r\n");
    const uint64_t serial = connectionSerial_;
    trust->check(lastHost_, activePort_, certificate, [this, serial](TlsTrust::Decision decision) {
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
        reconnection_.stop();
        ResetConnection();
        return;
    }
    const bool quiet = reconnection_.active();
    ResetConnection();
    if (!quiet) prompter_.message(nullptr, detail.empty() ? text : text + "\n\n" + detail, "Error");
}

bool Connection::applyStsPolicy(std::optional<uint16_t> port,
                                std::optional<int64_t> durationSeconds) {
    if (!tls_) return port && upgradeToTls(*port);
    // Only a policy that came over TLS is kept: a plain one could have been forged.
    if (durationSeconds && state_ == ConnectionState::Connected)
        security_.keepStsPolicy(lastHost_, activePort_, *durationSeconds);
    return false;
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
    security_.setUpgradePort(port);
    // The handler that read the policy may be further up the stack: start over after it.
    const uint64_t serial = connectionSerial_;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (serial != connectionSerial_ || security_.upgradePort() == 0) return;
            const uint16_t tlsPort = security_.upgradePort();
            if (registered_) {
                // As after a lost connection: the windows wait offline, and the secure
                // welcome joins their channels again.
                events_.connectionEnded(true);
                registered_ = false;
                endReason_.clear();
                reconnection_.setActive(true);
            }
            CreateSocket();
            security_.setUpgradePort(tlsPort);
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

// ---- the end of a connection ----

void Connection::endByUser() {
    userEnding_ = true;
    reconnection_.stop();
    addresses_.clear();
    if (socket_) socket_->close();
    ResetConnection();
}

void Connection::ResetConnection() {
    if (reader_.cutting()) {
        // A handler further up the stack is still working with the windows; finish there.
        resetPending_ = true;
        if (socket_) socket_->close();
        return;
    }
    resetPending_ = false;
    // A connection the user did not end, once welcomed, is tried again and keeps its windows.
    const bool lost = !userEnding_ && (registered_ || reconnection_.active());
    events_.connectionEnded(lost);
    userEnding_ = false;
    registered_ = false;
    endReason_.clear();
    if (!lost) setState(ConnectionState::Idle);
    if (!CreateSocket()) {
        prompter_.message(nullptr, cp949::fromUtf8("-_-에러"), "-_-");
        reconnection_.setActive(false);
        setState(ConnectionState::Idle);
        return;
    }
    if (lost) {
        reconnection_.setActive(true);
        scheduleReconnect();
    }
}

void Connection::endConnectionLater(const char* noteUtf8) {
    statusLog_.appendRaw(cp949::fromUtf8(noteUtf8));
    if (socket_) socket_->close();
    output_.discard();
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
    registered_ = true;
    return reconnection_.welcomed();
}

void Connection::setEndReason(std::string_view reason) {
    if (endReason_.empty()) endReason_.assign(reason);
}

void Connection::onRegistrationTimeout() {
    if (registered_ || state_ != ConnectionState::Connected) return;
    // A server that takes the connection but never speaks IRC: the attempt ends and the usual
    // waits between attempts follow.
    const int seconds = int(reconnection_.registrationTimeout().count() / 1000);
    appendStatusNote(statusLog_,
                     "서버가 %d초 안에 접속을 받아들이지 않았습니다. 접속을 끊고 다시 "
                     "시도합니다.\r\n",
                     seconds);
    setEndReason(cp949::fromUtf8("서버가 응답하지 않습니다"));
    reconnection_.setActive(true);
    if (socket_) socket_->close();
    ResetConnection();
}

void Connection::scheduleReconnect() {
    const int seconds = reconnection_.nextWait();
    appendStatusNote(statusLog_, "%d초 뒤에 다시 접속합니다.\r\n", seconds);
    setState(ConnectionState::ReconnectWait);
    emit reconnectCountdown(seconds);
    reconnection_.startCountdown();
}

void Connection::reconnectNow() {
    // The server of the lost connection; nick and user come from the profile as ever.
    appendStatusNote(statusLog_, "다시 접속합니다 (%s:%s).\r\n", lastHost_.c_str(),
                     lastPort_.c_str());
    StartConnect(lastHost_, lastPort_);
}

// ---- sending ----

void Connection::FlushPending() {
    if (output_.pending().empty()) {
        prompter_.message(nullptr, "Critical Error!!!!", cp949::fromUtf8("Error-_-소스 재작성"));
        return;
    }
    if (!socket_) return;
    output_.flush();
}

void Connection::onOutputOverflow() {
    if (state_ == ConnectionState::Idle) {
        statusLog_.appendRaw(
            cp949::fromUtf8("보내지 못한 줄이 너무 많이 쌓여 줄을 버렸습니다.\r\n"));
        return;
    }
    endConnectionLater("서버가 받지 않은 내용이 너무 많이 쌓여 접속을 끊었습니다.\r\n");
}

uint32_t Connection::localAddress() const {
    return socket_ && state_ == ConnectionState::Connected ? socket_->localAddress() : 0;
}

IpAddress Connection::localIpAddress() const {
    return socket_ && state_ == ConnectionState::Connected ? socket_->localIpAddress()
                                                           : IpAddress{};
}

// ---- receiving ----

void Connection::afterCut() {
    events_.readDone();
    if (resetPending_) ResetConnection();
}

void Connection::handleLine(std::string_view line) {
    noteErrorLine(line);
    events_.lineReceived(line);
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

}  // namespace quib
