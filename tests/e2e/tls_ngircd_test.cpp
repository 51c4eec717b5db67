// Secure connections against ngircd's TLS listener (a self-signed certificate): the question
// about the certificate, pinning it for later starts, a changed certificate, refusal, and
// talking in a channel with a second client over TLS.
#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <memory>

#include "core/platform/IniFile.h"
#include "core/platform/TlsStream.h"
#include "core/session/TlsTrust.h"
#include "support/IrcTestClient.h"
#include "support/LoopbackServer.h"
#include "support/MainSockHarness.h"
#include "support/Ngircd.h"
#include "support/RecordingCertificatePrompter.h"
#include "support/TlsTestClient.h"

namespace quib {
namespace {

using test::RecordingCertificatePrompter;

// The SHA-256 fingerprint of the first certificate in a PEM file, as "AB:CD:...".
QString fingerprintOf(const QString& pemFile) {
    QFile file(pemFile);
    // An unreadable file gives an empty string, which the callers check before using the
    // fingerprint.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray pem = file.readAll();
    const QByteArray begin = "-----BEGIN CERTIFICATE-----";
    // The DER bytes are the base64 text between the first BEGIN and END markers.
    const qsizetype from = pem.indexOf(begin) + begin.size();
    const qsizetype to = pem.indexOf("-----END CERTIFICATE-----");
    const QByteArray der = QByteArray::fromBase64(pem.mid(from, to - from));
    // The SHA-256 of the DER is written as upper-case hex pairs split by colons, so bytes 0xab
    // 0xcd become "AB:CD".
    return QString::fromLatin1(
        QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper());
}

// A session set up as the program sets it up for a secure server.
struct SecureSession {
    // The port is kept as a string because StartConnect takes the host and port as strings.
    explicit SecureSession(uint16_t port) : port(std::to_string(port)) {
        // TLS is switched on and the prompter attached before any connect, so the first handshake
        // already reaches the recorded questions.
        h.profile.useTls = true;
        h.sock.connection().setCertificatePrompter(&questions);
    }
    bool connect(const std::string& host = "127.0.0.1") {
        return h.sock.CreateSocket() && h.sock.StartConnect(host, port);
    }
    bool waitForWelcome() {
        // registered() turns true once the server welcomes the session. The 15-second limit leaves
        // room for the TLS handshake.
        return QTest::qWaitFor([&] { return h.sock.registered(); }, 15000);
    }
    // The harness install folder's certs.ini holds the pins and STS entries that these tests
    // inspect.
    std::string certsIni() const { return h.install.readFile("certs.ini"); }

    std::string port;
    test::MainSockHarness h;
    RecordingCertificatePrompter questions;
};

TEST(TlsWithNgircd, ASelfSignedServerIsAskedAboutAndAPinLetsTheNextStartThroughSilently) {
    test::Ngircd::Options options;
    options.tls = true;
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    const QString fingerprint = fingerprintOf(server.certFile());
    ASSERT_FALSE(fingerprint.isEmpty());

    SecureSession first(server.tlsPort());
    // The registration clock must not run while the user reads the certificate.
    first.h.sock.setRegistrationTimeout(std::chrono::milliseconds(200));
    ASSERT_TRUE(first.connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.questions.open(); }, 10000))
        << first.h.statusText();
    // The first question recorded is the one for this handshake.
    const CertificateQuestion& asked = first.questions.questions.at(0);
    EXPECT_EQ(asked.hostPort, QStringLiteral("127.0.0.1:%1").arg(server.tlsPort()));
    EXPECT_EQ(asked.certificate.sha256, fingerprint);
    EXPECT_EQ(asked.certificate.subject, QStringLiteral("CN=localhost"));
    EXPECT_EQ(asked.certificate.issuer, QStringLiteral("CN=localhost"));
    EXPECT_TRUE(asked.certificate.validUntil.endsWith(QStringLiteral(" UTC")));
    // No pin exists yet, so the question is for a first sighting, not a changed certificate.
    EXPECT_FALSE(asked.changed);
    ASSERT_FALSE(asked.certificate.problems.empty());
    EXPECT_TRUE(asked.certificate.problems[0].contains(QStringLiteral("자체 서명")))
        << asked.certificate.problems[0].toStdString();

    // After three timeouts the question is still open and the state still Connecting, which shows
    // the registration clock waits on the user.
    QTest::qWait(600);  // three registration time-outs
    EXPECT_TRUE(first.questions.open());
    EXPECT_EQ(first.h.sock.state(), ConnectionState::Connecting);

    // The long timeout is restored before answering, so registration after the handshake is not
    // cut off.
    first.h.sock.setRegistrationTimeout(std::chrono::seconds(60));
    ASSERT_TRUE(first.questions.answer(TrustAnswer::AcceptAlways));
    ASSERT_TRUE(first.waitForWelcome()) << first.h.statusText();
    EXPECT_NE(first.h.statusText().find(test::k("보안 접속(TLS)으로 연결되었습니다")),
              std::string::npos);
    // A pin is stored as "host:port=fingerprint".
    EXPECT_NE(first.certsIni().find("127.0.0.1:" + first.port + "=" + fingerprint.toStdString()),
              std::string::npos)
        << first.certsIni();
    first.h.sock.DisconnectExecute();

    // A fresh start of the program with the same settings folder: no question.
    SecureSession again(server.tlsPort());
    // A new harness given the previous certs.ini starts as the program would with the same
    // settings folder.
    again.h.install.writeFile("certs.ini", first.certsIni());
    ASSERT_TRUE(again.connect());
    ASSERT_TRUE(again.waitForWelcome()) << again.h.statusText();
    EXPECT_TRUE(again.questions.questions.empty());

    // Talk in a channel with a client that speaks TLS on its own.
    test::TlsTestClient peer;
    ASSERT_TRUE(peer.connectAndRegister(server.tlsPort(), "tlspeer")) << peer.transcript();
    ASSERT_TRUE(peer.sendLine("JOIN #secure"));
    ASSERT_TRUE(peer.waitForLine("JOIN :#secure").has_value());
    again.h.sock.Send("JOIN %s\r\n", "#secure");
    // The peer has already read its own JOIN echo, so the next match is the session's join.
    ASSERT_TRUE(peer.waitForLine("JOIN :#secure").has_value());
    again.h.sock.Send("PRIVMSG #secure :%s\r\n", "hello over tls");
    EXPECT_TRUE(peer.waitForLine("PRIVMSG #secure :hello over tls").has_value());
    ASSERT_TRUE(peer.sendLine("PRIVMSG #secure :and back"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return again.h.statusText().find("PRIVMSG #secure :and back") != std::string::npos; },
        10000))
        << again.h.statusText();
}

// The status window says the connection waits for the certificate window only when one opens:
// after "항상 허용" or "이번만 허용" the next connection of the run passes without a window and
// without the line.
TEST(TlsWithNgircd, TheWaitForTheCertificateWindowIsAnnouncedOnlyWhenOneOpens) {
    test::Ngircd::Options options;
    options.tls = true;
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    const std::string waits = test::k("인증서 창에서 허용하거나 거부할 때까지 접속이 기다립니다");
    // The lambda counts how many times the wait notice appears in the status text.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = text.find(waits); at != std::string::npos; at = text.find(waits, at + 1))
            ++n;
        return n;
    };
    // Both answers must leave a trust that lasts for the rest of this session object, so a second
    // connect asks nothing.
    for (TrustAnswer answer : {TrustAnswer::AcceptOnce, TrustAnswer::AcceptAlways}) {
        // The trace adds the answer's number to any failure in this round.
        SCOPED_TRACE(int(answer));
        SecureSession s(server.tlsPort());
        ASSERT_TRUE(s.connect());
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.questions.open(); }, 10000)) << s.h.statusText();
        // Exactly one wait notice appears when the certificate window opens.
        EXPECT_EQ(count(s.h.statusText()), 1u) << s.h.statusText();
        ASSERT_TRUE(s.questions.answer(answer));
        ASSERT_TRUE(s.waitForWelcome()) << s.h.statusText();
        s.h.sock.DisconnectExecute();

        ASSERT_TRUE(s.connect());
        ASSERT_TRUE(s.waitForWelcome()) << s.h.statusText();
        // Still one recorded question after the second connect means it passed without a window.
        EXPECT_EQ(s.questions.questions.size(), 1u);
        // The notice count stays at one, so the silent reconnect did not announce a wait.
        EXPECT_EQ(count(s.h.statusText()), 1u) << s.h.statusText();
        s.h.sock.DisconnectExecute();
    }
}

TEST(TlsWithNgircd, AnIPv6ServerTypedInBracketsIsCheckedForItsAddressAndItsPinHolds) {
    test::Ngircd::Options options;
    options.tls = true;
    options.ipv6 = true;
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    const QString fingerprint = fingerprintOf(server.certFile());

    SecureSession first(server.tlsPort());
    // The host is given in brackets, and the question keeps them: "[::1]:port".
    ASSERT_TRUE(first.connect("[::1]"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.questions.open(); }, 10000))
        << first.h.statusText();
    const CertificateQuestion& asked = first.questions.questions.at(0);
    EXPECT_EQ(asked.hostPort, QStringLiteral("[::1]:%1").arg(server.tlsPort()));
    // The certificate names 127.0.0.1 and localhost, not the address connected to.
    const std::vector<int>& codes = asked.certificate.problemCodes;
    // X509_V_ERR_IP_ADDRESS_MISMATCH is OpenSSL's verify error for an address the certificate does
    // not list.
    EXPECT_NE(std::find(codes.begin(), codes.end(), X509_V_ERR_IP_ADDRESS_MISMATCH), codes.end());
    ASSERT_TRUE(first.questions.answer(TrustAnswer::AcceptAlways));
    ASSERT_TRUE(first.waitForWelcome()) << first.h.statusText();
    // For an IPv6 host the pin is keyed as "::1 port N", not with brackets and a colon.
    EXPECT_NE(first.certsIni().find("::1 port " + first.port + "=" + fingerprint.toStdString()),
              std::string::npos)
        << first.certsIni();
    first.h.sock.DisconnectExecute();

    SecureSession again(server.tlsPort());
    again.h.install.writeFile("certs.ini", first.certsIni());
    ASSERT_TRUE(again.connect("[::1]"));
    ASSERT_TRUE(again.waitForWelcome()) << again.h.statusText();
    // The pin read from the copied certs.ini matches, so the bracketed host is not asked about
    // again.
    EXPECT_TRUE(again.questions.questions.empty());
}

TEST(TlsWithNgircd, AChangedCertificateIsAskedAboutAgainAndRejectingItStopsReconnecting) {
    test::Ngircd::Options options;
    options.tls = true;
    // The server is held in a unique_ptr so it can be stopped and a new one started on the same
    // TLS port.
    auto server = std::make_unique<test::Ngircd>(options);
    ASSERT_TRUE(server->isRunning()) << server->output().toStdString();
    const uint16_t port = server->tlsPort();
    const QString oldPrint = fingerprintOf(server->certFile());

    SecureSession s(port);
    ASSERT_TRUE(s.connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.questions.open(); }, 10000));
    ASSERT_TRUE(s.questions.answer(TrustAnswer::AcceptAlways));
    ASSERT_TRUE(s.waitForWelcome()) << s.h.statusText();

    // The server comes back on the same port with a certificate of its own: the connection is
    // lost and tried again.
    server.reset();
    // Losing the server puts the session into ReconnectWait, not Idle.
    ASSERT_TRUE(s.h.waitForState(ConnectionState::ReconnectWait, 10000)) << s.h.statusText();
    // Pinning the TLS port sends the reconnect to the new server.
    options.tlsPort = port;
    server = std::make_unique<test::Ngircd>(options);
    ASSERT_TRUE(server->isRunning()) << server->output().toStdString();
    const QString newPrint = fingerprintOf(server->certFile());
    // The new server must present a different certificate, or there would be no change to ask
    // about.
    ASSERT_NE(newPrint, oldPrint);
    // The harness ticker is stepped until it returns false or the question opens.
    while (s.h.ticker.tick() && !s.questions.open()) {
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.questions.open(); }, 10000)) << s.h.statusText();
    // The second question comes from the changed certificate, and it carries the old pin next to
    // the new fingerprint.
    ASSERT_EQ(s.questions.questions.size(), 2u);
    const CertificateQuestion& changed = s.questions.questions[1];
    EXPECT_TRUE(changed.changed);
    EXPECT_EQ(changed.pinnedFingerprint, oldPrint);
    EXPECT_EQ(changed.certificate.sha256, newPrint);

    // Rejecting leaves the session Idle with the ticker stopped, so it does not try again.
    ASSERT_TRUE(s.questions.answer(TrustAnswer::Reject));
    ASSERT_TRUE(s.h.waitForState(ConnectionState::Idle)) << s.h.statusText();
    EXPECT_FALSE(s.h.ticker.running());
    EXPECT_NE(s.h.statusText().find(test::k("인증서를 거부")), std::string::npos)
        << s.h.statusText();
    // No box for the user's own choice, and the old pin stays.
    EXPECT_TRUE(s.h.prompter.messages.empty());
    // The rejected certificate does not replace the old pin in certs.ini.
    EXPECT_NE(s.certsIni().find(oldPrint.toStdString()), std::string::npos);
    // The pause lets a late reconnect show up, and the state and question count must stay
    // unchanged.
    QTest::qWait(300);
    EXPECT_EQ(s.h.sock.state(), ConnectionState::Idle);
    EXPECT_EQ(s.questions.questions.size(), 2u);
}

TEST(TlsWithNgircd, APlainServerAnsweringTheHelloFailsWithAHandshakeReasonInKorean) {
    // A plain IRC server greets at once (ngircd would wait for a line end forever).
    test::LoopbackServer plain;
    ASSERT_TRUE(plain.isListening());
    SecureSession s(plain.port());
    ASSERT_TRUE(s.connect());
    // The loopback server accepts and then sends a plain IRC line where the session expects a TLS
    // reply to its hello.
    ASSERT_TRUE(plain.accept());
    ASSERT_TRUE(plain.connection().send(":irc.test.local NOTICE * :*** Looking up your host\r\n"));
    ASSERT_TRUE(s.h.waitForState(ConnectionState::Idle, 10000)) << s.h.statusText();
    // A failed handshake gives exactly one message box and no certificate question.
    ASSERT_EQ(s.h.prompter.messages.size(), 1u) << s.h.statusText();
    const std::string box = s.h.prompter.messages[0].text;
    EXPECT_NE(box.find(test::k("핸드셰이크에 실패했습니다")), std::string::npos) << box;
    EXPECT_NE(s.h.statusText().find(test::k("접속실패.. 보안 접속(TLS) 핸드셰이크")),
              std::string::npos)
        << s.h.statusText();
    EXPECT_TRUE(s.questions.questions.empty());
}

TEST(TlsWithNgircd, AnStsUpgradeMovesToTheTlsPortAndAKeptPolicyKeepsTheHostOffPlainText) {
    test::Ngircd::Options options;
    options.tls = true;
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    const std::string plainPort = std::to_string(server.port());

    // A plain connection is told (as the capability list would tell it) to use TLS.
    SecureSession first(server.port());
    // The constructor switched TLS on, so it is switched off again here to start over plain text.
    first.h.profile.useTls = false;
    Connection& plain = first.h.sock.connection();
    ASSERT_TRUE(first.connect());
    ASSERT_TRUE(first.h.waitForState(ConnectionState::Connected, 10000));
    EXPECT_FALSE(plain.secureNow());
    EXPECT_FALSE(plain.applyStsPolicy(std::nullopt, 3600));  // a duration over plain: ignored
    // A port given over plain text is acted on, and the session moves to that TLS port.
    ASSERT_TRUE(plain.applyStsPolicy(server.tlsPort(), std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.questions.open(); }, 10000))
        << first.h.statusText();
    // The question names the TLS port it moved to, not the plain port first connected to.
    EXPECT_EQ(first.questions.questions[0].hostPort,
              QStringLiteral("127.0.0.1:%1").arg(server.tlsPort()));
    // The answer's return value is not checked here; the welcome that follows shows the session
    // went on.
    first.questions.answer(TrustAnswer::AcceptAlways);
    ASSERT_TRUE(first.waitForWelcome()) << first.h.statusText();
    EXPECT_TRUE(plain.secureNow());
    EXPECT_NE(first.h.statusText().find(test::k("보안 접속을 요구합니다(STS)")), std::string::npos);
    EXPECT_EQ(first.certsIni().find("[STS]"), std::string::npos);  // nothing kept from plain

    // Over TLS the policy is kept for the host.
    EXPECT_FALSE(plain.applyStsPolicy(std::nullopt, 3600));
    EXPECT_NE(first.certsIni().find("127.0.0.1=" + std::to_string(server.tlsPort()) + ","),
              std::string::npos)
        << first.certsIni();
    first.h.sock.DisconnectExecute();

    // The next start asks for the plain port: the policy sends it to TLS, and says why.
    SecureSession again(server.port());
    again.h.profile.useTls = false;
    // The copied certs.ini carries both the pin and the STS entry, so a start on the plain port
    // goes to TLS without a question.
    again.h.install.writeFile("certs.ini", first.certsIni());
    ASSERT_TRUE(again.connect());
    ASSERT_TRUE(again.waitForWelcome()) << again.h.statusText();
    EXPECT_TRUE(again.h.sock.connection().secureNow());
    EXPECT_TRUE(again.questions.questions.empty());  // pinned on the first run
    EXPECT_NE(again.h.statusText().find(test::k("보안 접속만 받겠다고 알려 왔습니다(STS)")),
              std::string::npos)
        << again.h.statusText();

    // duration=0 forgets it: plain again.
    EXPECT_FALSE(again.h.sock.connection().applyStsPolicy(std::nullopt, 0));
    // After the duration-0 call, disconnecting leaves certs.ini without the policy, which the next
    // session reads.
    again.h.sock.DisconnectExecute();
    SecureSession last(server.port());
    last.h.profile.useTls = false;
    // With the policy gone from certs.ini, this start on the plain port stays plain.
    last.h.install.writeFile("certs.ini", again.certsIni());
    ASSERT_TRUE(last.connect());
    ASSERT_TRUE(last.waitForWelcome()) << last.h.statusText();
    EXPECT_FALSE(last.h.sock.connection().secureNow());
}

TEST(TlsWithNgircd, AnStsCapabilityOnAPlainServerBringsTheSessionToTheTlsPort) {
    test::Ngircd::Options options;
    options.tls = true;
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();

    // A plain server whose capability list names the policy; the TLS port is ngircd's.
    test::LoopbackServer plain;
    ASSERT_TRUE(plain.isListening());
    SecureSession s(plain.port());
    s.h.profile.useTls = false;
    ASSERT_TRUE(s.connect());
    ASSERT_TRUE(plain.accept());
    ASSERT_TRUE(s.h.waitForState(ConnectionState::Connected));
    // The session's first line is CAP LS 302. The reply names an STS port on ngircd's TLS
    // listener, with a 60-second duration.
    ASSERT_TRUE(plain.connection().waitForLine("CAP LS 302"));
    ASSERT_TRUE(plain.connection().send(":irc.test.local CAP * LS :multi-prefix sts=port=" +
                                        std::to_string(server.tlsPort()) + ",duration=60\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.questions.open(); }, 10000)) << s.h.statusText();
    EXPECT_EQ(s.questions.questions[0].hostPort,
              QStringLiteral("127.0.0.1:%1").arg(server.tlsPort()));
    // Trusting the certificate once is enough to finish the move.
    s.questions.answer(TrustAnswer::AcceptOnce);
    ASSERT_TRUE(s.waitForWelcome()) << s.h.statusText();
    EXPECT_TRUE(s.h.sock.connection().secureNow());
    EXPECT_NE(s.h.statusText().find(test::k("보안 접속을 요구합니다(STS)")), std::string::npos)
        << s.h.statusText();
}

TEST(TlsWithNgircd, AWelcomedPlainSessionToldToUseTlsSaysGoodbyeAndRejoinsItsChannelsThere) {
    test::Ngircd::Options options;
    options.tls = true;
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    test::IrcTestClient peer;
    ASSERT_TRUE(peer.connectAndRegister(server.port(), "watcher"));
    ASSERT_TRUE(peer.sendLine("JOIN #upgrade"));
    ASSERT_TRUE(peer.waitForLine("JOIN :#upgrade").has_value());

    SecureSession s(server.port());
    s.h.profile.useTls = false;
    ASSERT_TRUE(s.connect());
    ASSERT_TRUE(s.waitForWelcome()) << s.h.statusText();
    s.h.sock.Send("JOIN %s\r\n", "#upgrade");
    ASSERT_TRUE(peer.waitForLine("JOIN :#upgrade").has_value());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return s.h.channel("#upgrade") && s.h.joinedChannels.count() == 1; }, 10000));
    const Channel* window = s.h.channel("#upgrade");

    // Late in the session the server asks for TLS.
    s.h.read(":irc.test.local CAP me NEW :sts=port=" + std::to_string(server.tlsPort()) + "\r\n");
    const std::optional<std::string> quit = peer.waitForLine("QUIT");
    ASSERT_TRUE(quit.has_value());
    // Our own goodbye, not the server noticing a dropped link.
    EXPECT_EQ(quit->find("closed"), std::string::npos) << *quit;
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.questions.open(); }, 10000)) << s.h.statusText();
    // Between the goodbye and the TLS reconnect, the channel shows offline and no channel counts
    // as joined.
    EXPECT_TRUE(window->state.offline()) << "the window must not look joined in between";
    EXPECT_EQ(s.h.joinedChannels.count(), 0);
    s.questions.answer(TrustAnswer::AcceptOnce);

    // The session's JOIN reaching the peer shows it rejoined the channel on its own over TLS.
    ASSERT_TRUE(peer.waitForLine("JOIN :#upgrade").has_value()) << s.h.statusText();
    EXPECT_TRUE(s.h.sock.connection().secureNow());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !window->state.offline() && s.h.joinedChannels.count() == 1; }, 10000))
        << s.h.statusText();
    // The rejoined channel is the same Channel object as before, not a new one.
    EXPECT_EQ(s.h.channel("#upgrade"), window);
    // No reconnect timer is left running after the move.
    EXPECT_FALSE(s.h.ticker.running());
}

TEST(TlsWithNgircd, APolicyOutlivedByTheSecureSessionHoldsForItsDurationFromTheEnd) {
    test::Ngircd::Options options;
    options.tls = true;
    test::Ngircd server(options);
    ASSERT_TRUE(server.isRunning()) << server.output().toStdString();
    const std::string entry = "127.0.0.1=" + std::to_string(server.tlsPort()) + ",";

    SecureSession s(server.tlsPort());
    // A fixed wall clock makes the stored expiry times exact.
    int64_t now = 1800000000;
    Connection& connection = s.h.sock.connection();
    connection.setWallClock([&] { return now; });
    ASSERT_TRUE(s.connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.questions.open(); }, 10000)) << s.h.statusText();
    s.questions.answer(TrustAnswer::AcceptOnce);
    ASSERT_TRUE(s.waitForWelcome()) << s.h.statusText();
    EXPECT_FALSE(connection.applyStsPolicy(std::nullopt, 300));
    // The expiry is now plus the duration: 1800000000 + 300 = 1800000300.
    EXPECT_NE(s.certsIni().find(entry + "1800000300"), std::string::npos) << s.certsIni();

    // The clock moves 1000 seconds, past the 300-second expiry, before the session ends.
    now += 1000;  // the session outlasts the policy's five minutes
    s.h.sock.DisconnectExecute();
    // On disconnect the expiry is rewritten from the end of the session: 1800001000 + 300 =
    // 1800001300.
    EXPECT_NE(s.certsIni().find(entry + "1800001300"), std::string::npos) << s.certsIni();

    // A policy the server withdrew stays withdrawn at the end.
    ASSERT_TRUE(s.connect());
    ASSERT_TRUE(s.waitForWelcome()) << s.h.statusText();
    // Duration 0 withdraws the policy while connected.
    EXPECT_FALSE(connection.applyStsPolicy(std::nullopt, 0));
    now += 1000;
    s.h.sock.DisconnectExecute();
    // The disconnect does not write the withdrawn policy back, so no entry for the host remains.
    EXPECT_EQ(s.certsIni().find(entry), std::string::npos) << s.certsIni();
}

}  // namespace
}  // namespace quib
