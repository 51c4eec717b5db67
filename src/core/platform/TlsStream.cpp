/*
 * Runs a TLS client over a Socket through two OpenSSL memory buffers. pullRaw moves encrypted
 * bytes from the socket into in_, and flushOut moves what OpenSSL writes to out_ through
 * outBacklog_ into the socket. onRawEvent turns socket events into stream events: CONNECT starts
 * the handshake, READ feeds the handshake or the owner, WRITE drains the backlog, and CLOSE
 * follows the last readable data. After the handshake, the certificate and its collected problems
 * wait in AwaitingTrust for approve() or refuse(). Handlers may destroy the stream, so alive_ is
 * checked wherever work follows a delivery.
 */
#include "core/platform/TlsStream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <QDateTime>
#include <algorithm>
#include <ctime>

#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"

namespace quib {

namespace {

// The socket is read in pieces of one full TLS record.
constexpr int kRawChunk = 16 * 1024 + 512;
// Encrypted bytes waiting for the socket before a send is refused (and WRITE promised).
constexpr size_t kBacklogLimit = 256 * 1024;

// Prints the name into a memory BIO in RFC 2253 form. Clearing ASN1_STRFLGS_ESC_MSB leaves
// high-bit bytes unescaped, so UTF-8 names come out readable through fromUtf8. An absent name
// gives an empty string.
QString nameText(X509_NAME* name) {
    if (!name) return {};
    BIO* bio = BIO_new(BIO_s_mem());
    X509_NAME_print_ex(bio, name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QString text = QString::fromUtf8(data, qsizetype(size));
    BIO_free(bio);
    return text;
}

// struct tm counts years from 1900 and months from 0, hence the corrections; a missing or
// unreadable time shows as "?".
QString timeText(const ASN1_TIME* time) {
    std::tm tm{};
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1) return QStringLiteral("?");
    const QDateTime when(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                         QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
    return when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral(" UTC");
}

// SHA-256 gives 32 bytes. Each is written as two upper-case hex digits with colons between them,
// so byte 0x0a becomes "0A" and the whole text is 95 characters.
QString fingerprintText(X509* cert) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(cert, EVP_sha256(), md, &length) != 1) return {};
    QString text;
    for (unsigned int i = 0; i < length; ++i) {
        if (i) text += QLatin1Char(':');
        text += QStringLiteral("%1").arg(md[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// Maps an OpenSSL verification code to Korean wording; codes with the same cause share one text,
// and any other code falls back to OpenSSL's English string. The host is CP949 and is converted
// for the mismatch message.
QString problemText(int code, const std::string& host) {
    switch (code) {
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
            return QStringLiteral(
                "자체 서명된 인증서입니다 (믿을 수 있는 인증 기관이 서명하지 "
                "않았습니다).");
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
            return QStringLiteral("발급자를 알 수 없는 인증서입니다.");
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return QStringLiteral("인증서의 유효 기간이 지났습니다.");
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return QStringLiteral("인증서가 아직 유효하지 않습니다 (유효 기간 시작 전).");
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return QStringLiteral("인증서가 접속한 주소(%1)의 것이 아닙니다.")
                .arg(cp949::toUnicode(host));
        case X509_V_ERR_CERT_REVOKED:
            return QStringLiteral("폐기된 인증서입니다.");
        case X509_V_ERR_CERT_SIGNATURE_FAILURE:
            return QStringLiteral("인증서의 서명이 올바르지 않습니다.");
        default:
            return QStringLiteral("인증서 검증 오류: %1")
                .arg(QString::fromUtf8(X509_verify_cert_error_string(code)));
    }
}

}  // namespace

// Relies on the TlsError numbers running without gaps from Handshake to HostNotCheckable, 20001 to
// 20007.
bool isTlsError(int error) {
    return error >= TlsError::Handshake && error <= TlsError::HostNotCheckable;
}

std::string tlsErrorText(int error) {
    switch (error) {
        case TlsError::Handshake:
            return cp949::fromUtf8(
                "보안 접속(TLS) 핸드셰이크에 실패했습니다. 서버가 이 포트에서 "
                "SSL/TLS를 쓰지 않거나 TLS 1.2 이상을 지원하지 않습니다.");
        case TlsError::Protocol:
            return cp949::fromUtf8(
                "보안 접속(TLS) 프로토콜 오류: 서버에서 온 암호화된 자료가 "
                "손상되었습니다.");
        case TlsError::Certificate:
            return cp949::fromUtf8("서버 인증서 문제로 보안 접속을 할 수 없습니다.");
        case TlsError::Rejected:
            return cp949::fromUtf8("서버 인증서를 거부하여 접속하지 않았습니다.");
        case TlsError::ClientCertificate:
            return cp949::fromUtf8(
                "내 인증서 파일을 쓸 수 없습니다. 인증서와 개인키가 함께 든 "
                "PEM 파일인지 확인해 주세요.");
        case TlsError::HandshakeTimeout:
            return cp949::fromUtf8("보안 접속(TLS) 핸드셰이크가 제시간에 끝나지 않았습니다.");
        case TlsError::HostNotCheckable:
            return cp949::fromUtf8(
                "서버 이름이나 주소가 인증서와 맞춰 볼 수 없는 형태라서 보안 접속을 하지 "
                "않았습니다.");
        default:
            return cp949::fromUtf8("보안 접속(TLS) 오류입니다.");
    }
}

// Setup failures cannot be reported from the constructor. They are stored in setupError_ and
// failureDetail_ and become a failed CONNECT once the socket connects. The socket's handler is
// taken over first, so raw events reach onRawEvent even when setup stops early.
TlsStream::TlsStream(Socket& raw, Options options, Socket::EventHandler handler)
    : raw_(raw),
      options_(std::move(options)),
      handler_(std::move(handler)),
      alive_(std::make_shared<bool>(true)) {
    handshakeTimer_.setSingleShot(true);
    handshakeTimer_.setInterval(std::chrono::milliseconds(kHandshakeTimeout));
    // Acts only while handshaking; closing the socket first stops its events before the failed
    // CONNECT goes out.
    connect(&handshakeTimer_, &QTimer::timeout, this, [this] {
        if (state_ != State::Handshaking) return;
        raw_.close();
        fail(TlsError::HandshakeTimeout, {});
    });
    raw_.setEventHandler([this](int event, int error) { onRawEvent(event, error); });

    ctx_ = SSL_CTX_new(TLS_client_method());
    if (!ctx_) {
        setupError_ = TlsError::Handshake;
        failureDetail_ = takeOpenSslErrors();
        return;
    }
    SSL_CTX_set_min_proto_version(ctx_, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(ctx_);
    // Verification stays on so that OpenSSL reports every problem, but verifyCallback lets the
    // handshake continue; acceptance is decided in onHandshakeDone.
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, &TlsStream::verifyCallback);
    if (!options_.certFile.empty()) {
        // The configured path is CP949; it is converted to the local 8-bit encoding the file
        // functions expect.
        const std::string path = cp949::toUnicode(options_.certFile).toLocal8Bit().toStdString();
        // One PEM file must give both the chain and the key, and the key must match the
        // certificate; any failure counts as ClientCertificate.
        if (SSL_CTX_use_certificate_chain_file(ctx_, path.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx_, path.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(ctx_) != 1) {
            setupError_ = TlsError::ClientCertificate;
            failureDetail_ = options_.certFile + ": " + takeOpenSslErrors();
            return;
        }
    }
    ssl_ = SSL_new(ctx_);
    in_ = BIO_new(BIO_s_mem());
    out_ = BIO_new(BIO_s_mem());
    // An empty input buffer means "more to come", not the end of the stream.
    BIO_set_mem_eof_return(in_, -1);
    // From here ssl_ owns both buffers, which is why the destructor frees only ssl_.
    SSL_set_bio(ssl_, in_, out_);
    // Lets the static verifyCallback find this stream through the SSL object.
    SSL_set_app_data(ssl_, this);
    // Partial writes let SSL_write take less than asked, and the moving buffer allows a retry from
    // a different address.
    SSL_set_mode(ssl_, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // The certificate must be the one of the address the socket goes to.  An address is
    // checked in its plain form, however it was typed ("127.1", "0177.0.0.1", "[::1]"), since
    // OpenSSL reads some of those forms otherwise or not at all; a name is checked as a name
    // and told to the server.  What cannot be checked is not connected to: OpenSSL would
    // otherwise take any trusted certificate, for whatever name.
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl_);
    bool expectationSet = false;
    // A literal address is checked as an IP in the form formatIpAddress writes, and no server name
    // is sent for it.
    if (const std::optional<IpAddress> address = parseAddressLiteral(options_.host)) {
        checkedName_ = formatIpAddress(*address);
        expectationSet = !checkedName_.empty() &&
                         X509_VERIFY_PARAM_set1_ip_asc(param, checkedName_.c_str()) == 1;
    } else if (!options_.host.empty() && options_.host.find(':') == std::string::npos) {
        checkedName_ = options_.host;
        SSL_set_tlsext_host_name(ssl_, options_.host.c_str());
        // A wildcard matches only a whole leftmost label: "*.example.org" can match, but
        // "w*.example.org" never does.
        X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        expectationSet = X509_VERIFY_PARAM_set1_host(param, options_.host.c_str(), 0) == 1;
    }
    // An empty host, or one containing ':' that is not an address, arrives here unset; this
    // failure also waits for CONNECT.
    if (!expectationSet) {
        setupError_ = TlsError::HostNotCheckable;
        const std::string why = takeOpenSslErrors();
        failureDetail_ = why.empty() ? options_.host : options_.host + ": " + why;
        return;
    }
    SSL_set_connect_state(ssl_);
}

// Clearing *alive_ tells loops and queued lambdas that hold a copy that the stream is gone;
// dropping the socket's handler stops it from calling in.
TlsStream::~TlsStream() {
    *alive_ = false;
    raw_.setEventHandler({});
    if (ssl_) SSL_free(ssl_);  // frees both buffers
    if (ctx_) SSL_CTX_free(ctx_);
}

void TlsStream::setCertificateCheck(std::function<void(const TlsPeerCertificate&)> check) {
    check_ = std::move(check);
}

void TlsStream::setHandshakeTimeout(std::chrono::milliseconds timeout) {
    handshakeTimer_.setInterval(timeout);
}

// Empties OpenSSL's error queue, so a later failure carries no older messages, and joins the
// entries with "; ".
std::string TlsStream::takeOpenSslErrors() {
    std::string text;
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty()) text += "; ";
        text += buffer;
    }
    return text;
}

// Called for each certificate check during the handshake. The SSL object comes from the store
// context and the stream from its app data, and each failed check goes to noteProblem.
int TlsStream::verifyCallback(int preverified, X509_STORE_CTX* ctx) {
    if (!preverified) {
        SSL* ssl = static_cast<SSL*>(
            X509_STORE_CTX_get_ex_data(ctx, SSL_get_ex_data_X509_STORE_CTX_idx()));
        if (auto* self = ssl ? static_cast<TlsStream*>(SSL_get_app_data(ssl)) : nullptr)
            self->noteProblem(X509_STORE_CTX_get_error(ctx));
    }
    // The handshake goes on whatever is wrong: the decision is taken afterwards, with the user
    // when needed, and nothing is exchanged before it.
    return 1;
}

// Keeps problemCodes and problems in step, one entry per distinct code, even when several
// certificates of a chain report the same code.
void TlsStream::noteProblem(int code) {
    if (std::find(peer_.problemCodes.begin(), peer_.problemCodes.end(), code) !=
        peer_.problemCodes.end())
        return;
    peer_.problemCodes.push_back(code);
    peer_.problems.push_back(problemText(code, checkedName_));
}

// Calls a copy, so a handler that replaces itself or destroys the stream does not destroy the
// function while it runs.
void TlsStream::deliver(int event, int error) {
    if (!handler_) return;
    Socket::EventHandler handler = handler_;
    handler(event, error);
}

// The state becomes Failed and the socket closes before the event goes out. A handler that calls
// send or recv then sees NotConn, and no further socket event arrives.
void TlsStream::fail(int error, std::string detail) {
    const State was = state_;
    state_ = State::Failed;
    handshakeTimer_.stop();
    lastError_ = error;
    std::string openSsl = takeOpenSslErrors();
    if (!detail.empty() && !openSsl.empty()) detail += "; ";
    failureDetail_ = detail + openSsl;
    raw_.close();
    // Before the stream was open the attempt fails; afterwards the connection closes.
    deliver(was == State::Open ? FD_CLOSE : FD_CONNECT, error);
}

// A reference of its own to alive_ shows, after a delivery, whether the handler destroyed the
// stream.
void TlsStream::onRawEvent(int event, int error) {
    std::shared_ptr<bool> alive = alive_;
    switch (event) {
        case FD_CONNECT:
            // A failed TCP connect passes through with the socket's own error.
            if (error != 0) {
                deliver(FD_CONNECT, error);
                return;
            }
            // A failure found in the constructor ends the attempt here, with its stored detail.
            if (setupError_ != 0) {
                fail(setupError_, failureDetail_);
                return;
            }
            state_ = State::Handshaking;
            handshakeTimer_.start();
            driveHandshake();
            return;
        case FD_READ:
            if (state_ == State::Handshaking) {
                // Takes every waiting byte, since the socket repeats READ only after a recv;
                // pullRaw returns 0 or -1 once the socket is empty.
                while (pullRaw() > 0) {
                }
                driveHandshake();
            } else if (state_ == State::Open) {
                deliverRead();
            }
            // While the user decides, the bytes wait in the socket (which then stays quiet).
            return;
        case FD_WRITE:
            // The owner's WRITE is owed only after a refused send, and only once the whole backlog
            // has gone out.
            if (state_ != State::Handshaking && state_ != State::Open) return;
            flushOut();
            if (state_ == State::Open && outBacklog_.empty() && wantWrite_) {
                wantWrite_ = false;
                deliver(FD_WRITE, 0);
            }
            return;
        case FD_CLOSE:
            // Remembered so that approve() can tell the connection was lost while the user
            // decided.
            rawClosed_ = true;
            rawCloseError_ = error;
            if (state_ == State::Handshaking) {
                fail(TlsError::Handshake, "the server closed the connection during the handshake");
            } else if (state_ == State::Open) {
                // What waits inside the TLS layer is read before the close.
                while (hasCompleteData() && *alive && state_ == State::Open) {
                    // Each pass needs a recv from the handler. A handler that ignores READ or
                    // destroys the stream ends the loop, so the loop cannot spin.
                    readTaken_ = false;
                    deliver(FD_READ, 0);
                    if (!*alive || !readTaken_) break;
                }
                if (!*alive || state_ != State::Open) return;
                // Set to Failed before CLOSE, so the handler's later calls see NotConn.
                state_ = State::Failed;
                deliver(FD_CLOSE, error);
            }
            return;
        default:
            return;
    }
}

// A step may leave handshake records in out_, so flushOut follows every call. WANT_READ or
// WANT_WRITE waits for the next socket event; any other result fails the attempt.
void TlsStream::driveHandshake() {
    if (state_ != State::Handshaking) return;
    const int rc = SSL_do_handshake(ssl_);
    flushOut();
    if (rc == 1) {
        onHandshakeDone();
        return;
    }
    const int err = SSL_get_error(ssl_, rc);
    if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) return;
    fail(TlsError::Handshake, {});
}

// SSL_get1_peer_certificate takes a reference, which X509_free releases. A missing certificate
// with no other problem still gets an entry, so verified() is false.
void TlsStream::onHandshakeDone() {
    handshakeTimer_.stop();
    if (X509* cert = SSL_get1_peer_certificate(ssl_)) {
        peer_.subject = nameText(X509_get_subject_name(cert));
        peer_.issuer = nameText(X509_get_issuer_name(cert));
        peer_.validFrom = timeText(X509_get0_notBefore(cert));
        peer_.validUntil = timeText(X509_get0_notAfter(cert));
        peer_.sha256 = fingerprintText(cert);
        X509_free(cert);
    } else if (peer_.problems.empty()) {
        peer_.problemCodes.push_back(X509_V_ERR_UNSPECIFIED);
        peer_.problems.push_back(QStringLiteral("서버가 인증서를 보내지 않았습니다."));
    }
    // Set before the check runs, so the check may call approve() or refuse() at once.
    state_ = State::AwaitingTrust;
    if (check_) {
        // The check may end the attempt and destroy this stream.
        auto check = check_;
        check(peer_);
        return;
    }
    // Without a check, only a certificate with no problems is accepted.
    if (peer_.verified())
        approve();
    else
        refuse(TlsError::Certificate);
}

// If the socket closed while the decision was open, the stream becomes Failed and the call returns
// false without any event.
bool TlsStream::approve() {
    if (state_ != State::AwaitingTrust) return false;
    if (rawClosed_) {
        state_ = State::Failed;
        return false;
    }
    state_ = State::Open;
    std::shared_ptr<bool> alive = alive_;
    deliver(FD_CONNECT, 0);
    // The handler may have closed or destroyed the stream in reply to CONNECT; nothing more is
    // queued then.
    if (!*alive || state_ != State::Open) return true;
    // The WRITE owed after a connect, and the lines that arrived while the user decided, on
    // the next turns of the loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (state_ == State::Open) deliver(FD_WRITE, 0);
        },
        Qt::QueuedConnection);
    // Bytes that arrived during the decision stayed in the socket without waking it, so a READ is
    // posted instead of awaited.
    postRead();
    return true;
}

void TlsStream::refuse(int error) {
    if (state_ != State::AwaitingTrust) return;
    fail(error, {});
}

// Example: 100 bytes of a 300-byte record sit in in_. recv asks for more and the socket is empty,
// so starved_ is set, and this returns false until pullRaw brings more.
bool TlsStream::hasCompleteData() const {
    if (!ssl_) return false;
    // Records the library has read ahead count as well, until a read has shown that what
    // waits is only part of a record.
    return SSL_pending(ssl_) > 0 ||
           ((SSL_has_pending(ssl_) || BIO_ctrl_pending(in_) > 0) && !starved_);
}

// At most one READ is queued at a time; the flag clears when it runs.
void TlsStream::postRead() {
    if (readPosted_) return;
    readPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            readPosted_ = false;
            if (state_ == State::Open) deliverRead();
        },
        Qt::QueuedConnection);
}

void TlsStream::deliverRead() {
    readTaken_ = false;
    deliver(FD_READ, 0);
}

void TlsStream::settleAfterRead() {
    // The socket wakes us again only after a recv of its own: take from it when nothing
    // complete waits here.  Decrypted data or whole records waiting here would never wake the
    // socket: the stream wakes the owner itself.
    if (!hasCompleteData()) pullRaw();
    // Data waiting here would never wake the socket, so the stream posts the READ itself.
    if (hasCompleteData()) postRead();
}

// Bytes read go into in_ and clear starved_. The result is the socket's: 0 at end of stream, -1 on
// would-block or error.
int64_t TlsStream::pullRaw() {
    char chunk[kRawChunk];
    const int64_t n = raw_.recv(chunk, kRawChunk);
    if (n > 0) {
        BIO_write(in_, chunk, int(n));
        starved_ = false;
    }
    return n;
}

// Everything OpenSSL encrypted joins the backlog behind the bytes already waiting, so order is
// kept. The socket then takes what it can, and only the sent prefix is erased.
void TlsStream::flushOut() {
    char chunk[kRawChunk];
    for (int n; (n = BIO_read(out_, chunk, kRawChunk)) > 0;) outBacklog_.append(chunk, size_t(n));
    size_t sent = 0;
    while (sent < outBacklog_.size()) {
        const int64_t taken =
            raw_.send(outBacklog_.data() + sent, int64_t(outBacklog_.size() - sent));
        if (taken <= 0) break;  // would-block: the socket's WRITE brings us back
        sent += size_t(taken);
    }
    outBacklog_.erase(0, sent);
}

// Before Open, a send is refused with WouldBlock while the handshake or decision is pending and
// with NotConn after failure. The count returned is plaintext bytes taken, at most 1 MiB per call
// so the int cast holds.
int64_t TlsStream::send(const char* data, int64_t len) {
    if (state_ != State::Open) {
        lastError_ = state_ == State::Failed ? WsaError::NotConn : WsaError::WouldBlock;
        return -1;
    }
    if (len <= 0) return 0;
    // Past 256 KiB of unsent ciphertext the caller must wait; wantWrite_ makes the next drained
    // backlog bring a WRITE.
    if (outBacklog_.size() >= kBacklogLimit) {
        wantWrite_ = true;
        lastError_ = WsaError::WouldBlock;
        return -1;
    }
    const int rc = SSL_write(ssl_, data, int(std::min<int64_t>(len, 1 << 20)));
    if (rc <= 0) {
        lastError_ = TlsError::Protocol;
        return -1;
    }
    flushOut();
    return rc;
}

// readTaken_ is set first, even on failure, because the close loop in onRawEvent uses it to tell
// whether the handler read.
int64_t TlsStream::recv(char* buffer, int64_t len) {
    readTaken_ = true;
    if (state_ != State::Open) {
        lastError_ = state_ == State::Failed ? WsaError::NotConn : WsaError::WouldBlock;
        return -1;
    }
    int64_t total = 0;
    bool ended = false;
    while (total < len) {
        // Each read is capped at 1 GiB so the length fits SSL_read's int.
        const int rc = SSL_read(ssl_, buffer + total, int(std::min<int64_t>(len - total, 1 << 30)));
        if (rc > 0) {
            total += rc;
            continue;
        }
        const int err = SSL_get_error(ssl_, rc);
        // Pulls more ciphertext and retries. When the socket has none, starved_ records that only
        // part of a record waits.
        if (err == SSL_ERROR_WANT_READ) {
            if (pullRaw() > 0) continue;
            starved_ = true;
            break;
        }
        if (err == SSL_ERROR_ZERO_RETURN) {
            ended = true;  // the server's close_notify; the socket's close follows
            break;
        }
        if (err == SSL_ERROR_WANT_WRITE) break;
        // A damaged record: the stream cannot go on.  The close comes through the loop, so
        // the caller finishes its read first.
        std::shared_ptr<bool> alive = alive_;
        QMetaObject::invokeMethod(
            this,
            [this, alive] {
                if (*alive && state_ == State::Open) fail(TlsError::Protocol, {});
            },
            Qt::QueuedConnection);
        // Bytes already read are returned first; the queued fail then delivers CLOSE with
        // Protocol.
        if (total == 0) {
            lastError_ = TlsError::Protocol;
            return -1;
        }
        break;
    }
    // A renegotiation or key update may have left something to say.
    if (BIO_ctrl_pending(out_) > 0) flushOut();
    // Either refills from the socket, which re-arms its READ, or posts a READ for complete data
    // still held here.
    settleAfterRead();
    // Example: reading 50 bytes returns 50; close_notify with nothing read returns 0; nothing
    // available returns -1 with WouldBlock.
    if (total > 0) return total;
    if (ended) return 0;
    lastError_ = WsaError::WouldBlock;
    return -1;
}

// Empty unless open; otherwise names the negotiated protocol version and cipher.
std::string TlsStream::sessionDescription() const {
    if (!ssl_ || state_ != State::Open) return {};
    return std::string(SSL_get_version(ssl_)) + ", " + SSL_get_cipher_name(ssl_);
}

// Encrypts the pending text and close_notify into out_ and appends them behind any unsent backlog,
// so order is kept. All of it then goes to the socket's own finishGracefully, and the Failed state
// refuses later sends.
void TlsStream::finishGracefully(std::string_view pending, std::chrono::milliseconds wait) {
    if (state_ != State::Open) return;
    if (!pending.empty()) SSL_write(ssl_, pending.data(), int(pending.size()));
    SSL_shutdown(ssl_);
    char chunk[kRawChunk];
    for (int n; (n = BIO_read(out_, chunk, kRawChunk)) > 0;) outBacklog_.append(chunk, size_t(n));
    state_ = State::Failed;
    std::string last;
    last.swap(outBacklog_);
    raw_.finishGracefully(last, wait);
}

}  // namespace quib
