// TLS over the event socket against `openssl s_server` on loopback: the events keep their
// meaning, data waiting inside TLS still wakes the owner, certificate problems are collected,
// and failures carry their cause.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/Socket.h"
#include "core/platform/TlsStream.h"
#include "support/LoopbackServer.h"
#include "support/Ngircd.h"
#include "support/TestApp.h"

namespace quib {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// openssl s_server with a self-signed certificate for localhost and 127.0.0.1; what is written
// to it goes to the client.
struct TlsPeer {
    TlsPeer() {
        const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
        if (!test::Ngircd::makeCertificate(cert, key)) return;
        start(cert, key);
    }
    TlsPeer(const QString& cert, const QString& key, QStringList options = {"-quiet"}) {
        start(cert, key, options);
    }
    void start(const QString& cert, const QString& key, QStringList options = {"-quiet"}) {
        port = test::Ngircd::freeLoopbackPort();
        process.start("openssl",
                      QStringList{"s_server", "-accept", "127.0.0.1:" + QString::number(port),
                                  "-cert", cert, "-key", key, "-naccept", "1"} +
                          options);
        started =
            process.waitForStarted(5000) && QTest::qWaitFor([&] { return listening(); }, 10000);
    }
    ~TlsPeer() {
        process.kill();
        process.waitForFinished(5000);
    }
    bool listening() const {
        // /proc tells whether the port listens without connecting (a probe would be the one
        // client s_server accepts).
        QFile tcp("/proc/net/tcp");
        if (!tcp.open(QIODevice::ReadOnly)) return false;
        const QByteArray wanted = QStringLiteral(":%1 00000000:0000 0A")
                                      .arg(port, 4, 16, QLatin1Char('0'))
                                      .toUpper()
                                      .toLatin1();
        return tcp.readAll().contains(wanted);
    }
    QTemporaryDir dir;
    QProcess process;
    uint16_t port = 0;
    bool started = false;
};

// A socket with a TLS stream over it, recording the stream's events.
struct Client {
    explicit Client(TlsStream::Options options) {
        stream = std::make_unique<TlsStream>(socket, std::move(options), [this](int e, int err) {
            events.push_back({e, err});
            if (onEvent) onEvent(e, err);
        });
    }
    int count(int event) const {
        return int(std::count_if(events.begin(), events.end(),
                                 [event](auto& e) { return e.first == event; }));
    }
    int errorOf(int event) const {
        for (auto& e : events)
            if (e.first == event) return e.second;
        return -1;
    }
    Socket socket;
    std::unique_ptr<TlsStream> stream;
    std::vector<std::pair<int, int>> events;
    std::function<void(int, int)> onEvent;
};

TEST(TlsStream, DataWaitingInsideTheTlsLayerStillWakesASlowReader) {
    test::ensureApplication();
    TlsPeer peer;
    ASSERT_TRUE(peer.started);
    Client client({"127.0.0.1", ""});
    std::string received;
    // A reader that takes only a little per READ, as a reader working in slices does: once
    // the kernel is empty the rest waits decrypted (or as whole records) inside TLS.
    client.onEvent = [&](int event, int) {
        if (event != FD_READ) return;
        char buffer[1500];  // a tenth of a full record
        const int64_t n = client.stream->recv(buffer, sizeof buffer);
        if (n > 0) received.append(buffer, size_t(n));
    };
    client.stream->setCertificateCheck(
        [&](const TlsPeerCertificate&) { client.stream->approve(); });
    ASSERT_EQ(client.socket.connectTo(kLoopback, peer.port), WsaError::WouldBlock);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(FD_CONNECT) == 1; }, 10000));
    EXPECT_EQ(client.errorOf(FD_CONNECT), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(FD_WRITE) == 1; }, 5000));

    std::string sent;
    for (int i = 0; sent.size() < 200'000; ++i) sent += "line " + std::to_string(i) + "\n";
    peer.process.write(sent.data(), qint64(sent.size()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= sent.size(); }, 20000))
        << received.size() << " of " << sent.size();
    EXPECT_TRUE(received == sent);
    EXPECT_EQ(client.count(FD_CONNECT), 1);
    EXPECT_EQ(client.count(FD_WRITE), 1);  // no WRITE without a refused send

    // What we send arrives; the peer's end is one CLOSE after the last READ.
    ASSERT_EQ(client.stream->send("bye\n", 4), 4);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return peer.process.readAllStandardOutput().contains("bye"); }, 5000));
    peer.process.kill();
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.count(FD_CLOSE) == 1; }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(client.count(FD_CLOSE), 1);
    EXPECT_EQ(client.events.back().first, FD_CLOSE);
}

TEST(TlsStream, CollectsEveryProblemOfTheCertificateForTheHostTyped) {
    test::ensureApplication();
    struct Case {
        const char* host;
        std::vector<int> problems;
    } cases[] = {
        {"127.0.0.1", {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT}},
        {"localhost", {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT}},
        {"irc.example.net", {X509_V_ERR_HOSTNAME_MISMATCH, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT}},
        {"127.0.0.2", {X509_V_ERR_IP_ADDRESS_MISMATCH, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT}},
    };
    for (const Case& c : cases) {
        TlsPeer peer;
        ASSERT_TRUE(peer.started);
        Client client({c.host, ""});
        std::optional<TlsPeerCertificate> seen;
        client.stream->setCertificateCheck([&](const TlsPeerCertificate& cert) {
            seen = cert;
            client.stream->refuse(TlsError::Rejected);
        });
        client.socket.connectTo(kLoopback, peer.port);
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(FD_CONNECT) == 1; }, 10000))
            << c.host;
        ASSERT_TRUE(seen.has_value()) << c.host;
        std::vector<int> got = seen->problemCodes, want = c.problems;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.host;
        EXPECT_EQ(seen->problems.size(), seen->problemCodes.size());
        EXPECT_EQ(seen->subject, QStringLiteral("CN=localhost"));
        EXPECT_EQ(seen->sha256.size(), 32 * 3 - 1);
        EXPECT_EQ(client.errorOf(FD_CONNECT), TlsError::Rejected);
        // Refused: nothing goes through and nothing more comes.
        char buffer[16];
        EXPECT_EQ(client.stream->recv(buffer, sizeof buffer), -1);
        EXPECT_EQ(client.stream->send("x", 1), -1);
        QTest::qWait(50);
        EXPECT_EQ(client.events.size(), 1u) << c.host;
    }
}

TEST(TlsStream, FailuresBeforeTheStreamOpensEndTheConnectWithTheirCause) {
    test::ensureApplication();
    {
        // A server that never answers the hello.
        test::LoopbackServer silent;
        Client client({"127.0.0.1", ""});
        client.stream->setHandshakeTimeout(std::chrono::milliseconds(150));
        client.socket.connectTo(kLoopback, silent.port());
        ASSERT_TRUE(silent.accept());
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(FD_CONNECT) == 1; }, 5000));
        EXPECT_EQ(client.errorOf(FD_CONNECT), TlsError::HandshakeTimeout);
    }
    {
        // Our own certificate file is missing: the attempt fails before anything is sent.
        test::LoopbackServer server;
        Client client({"127.0.0.1", "/nonexistent/me.pem"});
        client.socket.connectTo(kLoopback, server.port());
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(FD_CONNECT) == 1; }, 5000));
        EXPECT_EQ(client.errorOf(FD_CONNECT), TlsError::ClientCertificate);
        EXPECT_NE(client.stream->failureDetail().find("/nonexistent/me.pem"), std::string::npos);
    }
    {
        // A host that is neither a name nor an address to check (a scoped IPv6 one): no
        // handshake, since any trusted certificate would pass unchecked.
        test::LoopbackServer server;
        Client client({"::1%lo", ""});
        client.stream->setHandshakeTimeout(std::chrono::milliseconds(150));
        client.socket.connectTo(kLoopback, server.port());
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(FD_CONNECT) == 1; }, 5000));
        EXPECT_EQ(client.errorOf(FD_CONNECT), TlsError::HostNotCheckable);
        EXPECT_NE(client.stream->failureDetail().find("::1%lo"), std::string::npos);
        EXPECT_TRUE(server.connection().waitForClose());
        EXPECT_EQ(server.connection().received().size(), 0u);  // not even a hello
    }
    // Every cause has Korean words of its own, never a bare number.
    for (int error :
         {TlsError::Handshake, TlsError::Protocol, TlsError::Certificate, TlsError::Rejected,
          TlsError::ClientCertificate, TlsError::HandshakeTimeout, TlsError::HostNotCheckable}) {
        const std::string text = tlsErrorText(error);
        EXPECT_EQ(text.find(std::to_string(error)), std::string::npos);
        EXPECT_TRUE(isTlsError(error));
    }
    EXPECT_NE(tlsErrorText(TlsError::Handshake), tlsErrorText(TlsError::Protocol));
    EXPECT_FALSE(isTlsError(WsaError::ConnRefused));
}

bool openssl(const QStringList& arguments) {
    QProcess tool;
    tool.start("openssl", arguments);
    return tool.waitForFinished(60000) && tool.exitCode() == 0;
}

TEST(TlsStream, ATrustedCertificatePassesSilentlyOnlyForTheNameOrTheAddressTheHostStandsFor) {
    test::ensureApplication();
    // An authority of our own stands in for the system's: OpenSSL reads SSL_CERT_FILE and
    // SSL_CERT_DIR in place of the system's store.
    QTemporaryDir dir;
    const QString ca = dir.filePath("ca.pem"), caKey = dir.filePath("ca.key");
    const QString key = dir.filePath("key.pem"), csr = dir.filePath("leaf.csr");
    const QString cert = dir.filePath("cert.pem"), ext = dir.filePath("ext.cnf");
    QFile extFile(ext);
    ASSERT_TRUE(extFile.open(QIODevice::WriteOnly));
    extFile.write("subjectAltName=IP:127.0.0.1,IP:127.0.0.10,IP:::1,DNS:localhost\n");
    extFile.close();
    ASSERT_TRUE(openssl({"req", "-x509", "-nodes", "-newkey", "rsa:2048", "-days", "2", "-subj",
                         "/CN=Quib Test Authority", "-keyout", caKey, "-out", ca}));
    ASSERT_TRUE(openssl({"req", "-nodes", "-newkey", "rsa:2048", "-subj", "/CN=localhost",
                         "-keyout", key, "-out", csr}));
    ASSERT_TRUE(openssl({"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial",
                         "-days", "2", "-extfile", ext, "-out", cert}));
    qputenv("SSL_CERT_FILE", ca.toLocal8Bit());
    qputenv("SSL_CERT_DIR", dir.filePath("none").toLocal8Bit());
    // The stream always reaches 127.0.0.1 here; the host says which name or address the
    // certificate must be for.  An address counts as the connection reads it (inet_aton:
    // "127.1" is 127.0.0.1, "0177" octal, "010" is 8), whatever OpenSSL would make of the text.
    struct Case {
        const char* host;
        int connectError;  // without anyone to ask, only a verified certificate passes
    } cases[] = {
        {"localhost", 0},
        {"127.0.0.1", 0},
        {"irc.example.net", TlsError::Certificate},
        {"127.1", 0},
        {"0177.0.0.1", 0},
        {"[::1]", 0},
        {"127.2", TlsError::Certificate},
        {"2130706434", TlsError::Certificate},   // 127.0.0.2
        {"127.0.0.010", TlsError::Certificate},  // 127.0.0.8, not the .10 certified
        {"[::ffff:127.0.0.2]", TlsError::Certificate},
    };
    for (const Case& c : cases) {
        TlsPeer peer(cert, key);
        ASSERT_TRUE(peer.started);
        Client client({c.host, ""});
        client.socket.connectTo(kLoopback, peer.port);
        ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(FD_CONNECT) == 1; }, 10000))
            << c.host;
        EXPECT_EQ(client.errorOf(FD_CONNECT), c.connectError) << c.host;
        EXPECT_EQ(client.stream->peerCertificate().issuer,
                  QStringLiteral("CN=Quib Test Authority"));
        if (c.connectError == 0) {
            EXPECT_NE(client.stream->sessionDescription().find("TLSv1."), std::string::npos);
        }
    }
    qunsetenv("SSL_CERT_FILE");
    qunsetenv("SSL_CERT_DIR");
}

TEST(TlsStream, OurCertificateGoesToAServerThatAsksForIt) {
    test::ensureApplication();
    QTemporaryDir dir;
    const QString serverCert = dir.filePath("server.pem"), serverKey = dir.filePath("server.key");
    const QString mine = dir.filePath("mine.pem"), mineKey = dir.filePath("mine.key");
    ASSERT_TRUE(test::Ngircd::makeCertificate(serverCert, serverKey));
    ASSERT_TRUE(test::Ngircd::makeCertificate(mine, mineKey, QStringLiteral("quibclient")));
    // One file with the certificate and its key, as the server editor asks for.
    QFile both(dir.filePath("both.pem"));
    ASSERT_TRUE(both.open(QIODevice::WriteOnly));
    for (const QString& part : {mine, mineKey}) {
        QFile file(part);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        both.write(file.readAll());
    }
    both.close();
    TlsPeer peer(serverCert, serverKey, {"-Verify", "1", "-CAfile", mine});
    ASSERT_TRUE(peer.started);
    Client client({"127.0.0.1", both.fileName().toStdString()});
    client.stream->setCertificateCheck(
        [&](const TlsPeerCertificate&) { client.stream->approve(); });
    client.socket.connectTo(kLoopback, peer.port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.count(FD_CONNECT) == 1; }, 10000));
    EXPECT_EQ(client.errorOf(FD_CONNECT), 0) << client.stream->failureDetail();
    QByteArray said;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            said += peer.process.readAll();
            return said.contains("quibclient");
        },
        5000))
        << said.toStdString();
}

}  // namespace
}  // namespace quib
