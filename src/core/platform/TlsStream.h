#pragma once
// TLS over a connected Socket, keeping the socket's events and their meaning for the owner:
//
//   CONNECT  only once the handshake is done and the server's certificate has been accepted
//            (error 0), or with the TlsError that ended the attempt
//   READ     decrypted data is waiting; also when it waits inside the TLS layer with nothing
//            left in the kernel (delivered again after the handler returns while it read and
//            complete records remain)
//   WRITE    once after CONNECT, then only after a send failed with would-block and the
//            encrypted backlog has gone out
//   CLOSE    once, after the last READ; with TlsError::Protocol when the stream was damaged
//
// OpenSSL 3 does the protocol through memory buffers, so every byte still travels through the
// Socket and its notifiers.  TLS 1.2 is the oldest version spoken; the server's certificate is
// checked against the system's authorities and the host name typed or the address it stands
// for (a host that is neither fails the attempt), and every problem found is collected, so
// that the owner can ask the user instead of failing blindly.
// The stream waits (without a time limit) between the handshake and approve()/refuse().
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/Socket.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct bio_st BIO;
typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace quib {

// Error numbers of a secure connection, beside the Windows socket numbers.
namespace TlsError {
constexpr int Handshake = 20001;          // the handshake failed (no common version, bad data)
constexpr int Protocol = 20002;           // a damaged or unexpected record on an open stream
constexpr int Certificate = 20003;        // the server's certificate was not accepted
constexpr int Rejected = 20004;           // the user rejected the certificate
constexpr int ClientCertificate = 20005;  // our own certificate file could not be used
constexpr int HandshakeTimeout = 20006;
constexpr int HostNotCheckable = 20007;  // the host typed is no name or address to check
}  // namespace TlsError

bool isTlsError(int error);
// A Korean explanation naming the cause (CP949 bytes), for the status line and the box.
std::string tlsErrorText(int error);

// What the server presented and what is wrong with it.
struct TlsPeerCertificate {
    QString subject;
    QString issuer;
    QString validFrom;  // "2026-12-13 09:00:00 UTC"
    QString validUntil;
    QString sha256;                 // "AB:CD:..." (32 bytes in hex)
    std::vector<int> problemCodes;  // OpenSSL verification codes, each once
    std::vector<QString> problems;  // the same in Korean, in order
    bool verified() const { return problems.empty(); }
};

class TlsStream : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::string host;      // as the user typed it: a name or an address
        std::string certFile;  // our certificate and its key in one PEM file; "" for none
    };
    static constexpr std::chrono::seconds kHandshakeTimeout{30};

    // Takes over the socket's events (set before the socket connects); `handler` hears the
    // stream's.  The socket must outlive the stream.
    TlsStream(Socket& raw, Options options, Socket::EventHandler handler);
    ~TlsStream() override;

    // Runs once the handshake is done, with the certificate and its problems; the stream then
    // waits for approve() or refuse().  Without a check only a verified certificate passes.
    void setCertificateCheck(std::function<void(const TlsPeerCertificate&)> check);
    // The certificate is accepted: CONNECT(0) follows.  False when the connection was lost
    // while the question was open (nothing is delivered then).
    bool approve();
    // CONNECT with `error` (TlsError::Rejected or TlsError::Certificate) follows.
    void refuse(int error);
    bool awaitingDecision() const { return state_ == State::AwaitingTrust; }

    int64_t send(const char* data, int64_t len);
    int64_t recv(char* buffer, int64_t len);
    int lastError() const { return lastError_; }
    // OpenSSL's own words for the last failure (English, for the status line), or "".
    const std::string& failureDetail() const { return failureDetail_; }
    // "TLSv1.3, TLS_AES_256_GCM_SHA384" once open.
    std::string sessionDescription() const;
    const TlsPeerCertificate& peerCertificate() const { return peer_; }
    void setHandshakeTimeout(std::chrono::milliseconds timeout);

    // Socket::finishGracefully through the stream: the pending text and our close_notify.
    void finishGracefully(std::string_view pending, std::chrono::milliseconds wait);

    static int verifyCallback(int preverified, X509_STORE_CTX* ctx);

private:
    enum class State { Idle, Handshaking, AwaitingTrust, Open, Failed };
    void onRawEvent(int event, int error);
    void driveHandshake();
    void onHandshakeDone();
    void fail(int error, std::string detail);
    int64_t pullRaw();
    void flushOut();
    bool hasCompleteData() const;
    void postRead();
    void deliverRead();
    void settleAfterRead();
    void deliver(int event, int error);
    void noteProblem(int code);
    std::string takeOpenSslErrors();

    Socket& raw_;
    Options options_;
    Socket::EventHandler handler_;
    std::function<void(const TlsPeerCertificate&)> check_;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    BIO* in_ = nullptr;   // encrypted bytes from the socket, owned by ssl_
    BIO* out_ = nullptr;  // encrypted bytes for the socket, owned by ssl_
    State state_ = State::Idle;
    int setupError_ = 0;
    int lastError_ = 0;
    std::string failureDetail_;
    std::string checkedName_;  // the name or plain address the certificate must be for
    std::string outBacklog_;  // encrypted bytes the socket did not take yet
    bool wantWrite_ = false;  // a send was refused: WRITE once the backlog is gone
    bool readTaken_ = false;
    bool starved_ = false;  // the last recv wanted bytes the socket did not have
    bool readPosted_ = false;
    bool rawClosed_ = false;
    int rawCloseError_ = 0;
    TlsPeerCertificate peer_;
    QTimer handshakeTimer_;
    std::shared_ptr<bool> alive_;
};

}  // namespace quib
