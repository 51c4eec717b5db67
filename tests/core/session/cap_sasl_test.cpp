// Capability negotiation and SASL against a scripted server on loopback: what is asked for,
// that the registration always gets its CAP END (answers, refusals, servers without CAP and
// silence), PLAIN and EXTERNAL, failures with and without the user's "disconnect on failure",
// and the payload pieces of 400 bytes.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QSignalSpy>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/Cp949.h"
#include "core/session/CapNegotiation.h"
#include "core/session/Sasl.h"
#include "support/LoopbackServer.h"
#include "support/MainSockHarness.h"
#include "support/ManualTicker.h"

namespace quib {
namespace {

using test::LoopbackServer;
using test::MainSockHarness;

TEST(SaslPieces, Base64GoesInPiecesOf400WithAPlusAfterAnExactMultiple) {
    struct Case {
        size_t payloadBytes;               // base64 of n bytes is 4 * ceil(n / 3) long
        std::vector<size_t> pieceLengths;  // 0 stands for "AUTHENTICATE +"
    };
    const Case cases[] = {
        {0, {0}},  // an empty payload is "+" alone
        {1, {4}},        {297, {396}},         {300, {400, 0}},
        {301, {400, 4}}, {600, {400, 400, 0}}, {601, {400, 400, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payloadBytes);
        std::string payload(c.payloadBytes, '\0');
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 7 + 1);
        const std::vector<std::string> lines = sasl::authenticateLines(payload);
        std::vector<size_t> lengths;
        QByteArray joined;
        for (const std::string& line : lines) {
            ASSERT_EQ(line.rfind("AUTHENTICATE ", 0), 0u);
            ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
            const std::string piece = line.substr(13, line.size() - 15);
            lengths.push_back(piece == "+" ? 0 : piece.size());
            if (piece != "+") joined += QByteArray::fromStdString(piece);
        }
        EXPECT_EQ(lengths, c.pieceLengths);
        EXPECT_EQ(QByteArray::fromBase64(joined).toStdString(), payload);
    }
}

TEST(SaslPieces, MechanismListsAndStsValues) {
    EXPECT_TRUE(sasl::offers("PLAIN,EXTERNAL", "EXTERNAL"));
    EXPECT_TRUE(sasl::offers("plain", "PLAIN"));
    EXPECT_TRUE(sasl::offers("", "PLAIN"));  // a server that does not list them
    EXPECT_FALSE(sasl::offers("SCRAM-SHA-256,EXTERNAL", "PLAIN"));
    EXPECT_FALSE(sasl::offers("PLAINX", "PLAIN"));

    const auto both = parseStsValue("port=6697,duration=300");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->port, 6697);
    EXPECT_EQ(both->duration, 300);
    EXPECT_FALSE(parseStsValue("port=99999")) << "a port out of range is no policy";
    EXPECT_FALSE(parseStsValue("preload"));
    EXPECT_FALSE(parseStsValue("port=-1,duration=x"));
    EXPECT_EQ(parseStsValue("duration=0")->duration, 0);
}

class CapSasl : public ::testing::Test {
protected:
    CapSasl() {
        h.profile.serverAddress = "127.0.0.1";
        h.profile.serverPort = std::to_string(server.port());
        h.sock.setCapTicker(&capTicker);
        h.sock.CreateSocket();
    }

    // Connects; CAP LS 302 is the first line, NICK and USER follow without waiting.
    void connect() {
        ASSERT_TRUE(h.sock.StartConnect(h.profile.serverAddress, h.profile.serverPort));
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(h.waitForState(ConnectionState::Connected));
        EXPECT_EQ(peer().nextLine(), "CAP LS 302\r\n");
        EXPECT_EQ(peer().nextLine(), "NICK quibtest\r\n");
        ASSERT_TRUE(peer().waitForLine("USER "));
    }
    test::PosixStream& peer() { return server.connection(); }
    void say(const std::string& line) { ASSERT_TRUE(peer().send(line + "\r\n")); }
    std::string next() { return peer().nextLine().value_or("<nothing>"); }
    // Everything the client sent after the lines already read, up to the answer to a PING.
    std::string sentUntilPong() {
        static int serial = 0;
        const std::string token = "sync" + std::to_string(++serial);
        say("PING :" + token);
        std::string lines;
        while (std::optional<std::string> line = peer().nextLine()) {
            if (*line == "PONG :" + token + "\r\n") return lines;
            lines += *line;
        }
        return lines + "<no PONG>";
    }
    bool statusHas(const std::string& utf8) {
        return h.statusText().find(cp949::fromUtf8(utf8)) != std::string::npos;
    }
    bool waitForStatus(const std::string& utf8) {
        return QTest::qWaitFor([&] { return statusHas(utf8); }, 5000);
    }
    void tick(int seconds) {
        for (int i = 0; i < seconds; ++i) capTicker.tick();
    }
    // An account with a PLAIN password, offered and acknowledged: AUTHENTICATE PLAIN is sent.
    void upToAuthenticate() {
        h.profile.saslAccount = cp949::fromUtf8("계정");
        h.profile.saslPasswordUtf8 = "비밀pw";
        connect();
        say(":irc.test CAP * LS :sasl=PLAIN,EXTERNAL multi-prefix");
        ASSERT_EQ(next(), "CAP REQ :multi-prefix sasl\r\n");
        say(":irc.test CAP * ACK :multi-prefix sasl");
        ASSERT_EQ(next(), "AUTHENTICATE PLAIN\r\n");
    }

    // The ticker outlives the session that holds it.
    test::ManualTicker capTicker;
    MainSockHarness h;
    LoopbackServer server;
};

TEST_F(CapSasl, AnLsOverSeveralLinesIsReadWholeAndOnlyWhatBothSideKnowIsAskedFor) {
    QSignalSpy sts(&h.sock, &MainSock::stsPolicyAdvertised);
    connect();
    // What is sent meanwhile (a JOIN typed early) waits for CAP END, or the server, which
    // holds the registration open, would refuse it; the answer to a PING does not wait.
    h.sock.Send("JOIN #early\r\n");
    say("PING :during");
    EXPECT_EQ(next(), "PONG :during\r\n");
    say(":irc.test CAP * LS * :multi-prefix sasl=PLAIN,EXTERNAL draft/foo");
    say(":irc.test CAP * LS * :server-time away-notify sts=duration=300");
    EXPECT_EQ(sentUntilPong(), "") << "nothing is asked for before the last LS line";
    say(":irc.test CAP * LS :account-notify extended-join chghost cap-notify message-tags");
    // No account: no sasl; never sts, never what we do not know.
    EXPECT_EQ(next(),
              "CAP REQ :multi-prefix server-time message-tags away-notify account-notify "
              "extended-join chghost cap-notify\r\n");
    ASSERT_EQ(sts.count(), 1);
    // A duration alone (no upgrade port) is read but kept only over TLS.
    EXPECT_EQ(sts.at(0).at(1).toInt(), 0);
    EXPECT_EQ(sts.at(0).at(2).toLongLong(), 300);

    say(":irc.test CAP quibtest ACK :multi-prefix server-time message-tags away-notify "
        "account-notify extended-join chghost cap-notify");
    EXPECT_EQ(next(), "CAP END\r\n");
    EXPECT_EQ(next(), "JOIN #early\r\n");
    say(":irc.test 001 quibtest :Welcome");
    EXPECT_EQ(next(), "USERHOST quibtest\r\n");
    EXPECT_TRUE(h.sock.capabilities().enabled("away-notify"));

    // A repeated ACK (and one naming more than we asked) changes nothing else: no second END,
    // no authentication, and nothing unknown is taken as enabled.
    say(":irc.test CAP quibtest ACK :multi-prefix sasl bogus");
    say(":irc.test CAP quibtest ACK :-away-notify");
    EXPECT_EQ(sentUntilPong(), "");
    EXPECT_FALSE(h.sock.capabilities().enabled("bogus"));
    EXPECT_FALSE(h.sock.capabilities().enabled("sasl")) << "never asked for";
    EXPECT_FALSE(h.sock.capabilities().enabled("away-notify"));
    EXPECT_EQ(h.sock.capabilities().phase(), CapNegotiation::Phase::Done);

    // cap-notify: new capabilities are asked for, removed ones are dropped.
    say(":irc.test CAP quibtest NEW :away-notify unknown-thing");
    EXPECT_EQ(next(), "CAP REQ :away-notify\r\n");
    say(":irc.test CAP quibtest ACK :away-notify");
    say(":irc.test CAP quibtest DEL :server-time");
    EXPECT_EQ(sentUntilPong(), "");
    EXPECT_TRUE(h.sock.capabilities().enabled("away-notify"));
    EXPECT_FALSE(h.sock.capabilities().enabled("server-time"));
}

TEST_F(CapSasl, TheRegistrationAlwaysGetsItsCapEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> replies;  // after CAP LS (and the REQ they draw)
        int silentSeconds;                 // then this long without a word
        std::string status;                // the readable line that says why
    };
    const Case cases[] = {
        {"refused request",
         {":irc.test CAP * LS :multi-prefix", ":irc.test CAP * NAK :multi-prefix"},
         0,
         "서버가 기능 요청을 거절했습니다 (multi-prefix). 그대로 등록합니다."},
        {"unknown command",
         {":irc.test 421 * CAP :Unknown command"},
         0,
         "서버가 CAP 명령을 모릅니다. 그대로 등록합니다."},
        {"invalid subcommand",
         {":irc.test CAP * LS :multi-prefix", ":irc.test 410 * REQ :Invalid CAP command"},
         0,
         "서버가 CAP 명령을 모릅니다. 그대로 등록합니다."},
        {"not registered",
         {":irc.test 451 * CAP :You have not registered"},
         0,
         "서버가 CAP 명령을 모릅니다. 그대로 등록합니다."},
        {"not registered, no command named",
         {":irc.test 451 * :You have not registered"},
         0,
         "서버가 CAP 명령을 모릅니다. 그대로 등록합니다."},
        {"not registered, no command named, to the request",
         {":irc.test CAP * LS :multi-prefix", ":irc.test 451 * :You have not registered"},
         0,
         "서버가 CAP 명령을 모릅니다. 그대로 등록합니다."},
        {"silence", {}, 10, "서버가 10초 안에 CAP에 답하지 않았습니다. 그대로 등록합니다."},
        {"silence after the request",
         {":irc.test CAP * LS :multi-prefix"},
         10,
         "서버가 10초 안에 CAP에 답하지 않았습니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualTicker ticker;  // outlives the session that holds it
        MainSockHarness h2;
        LoopbackServer server2;
        h2.profile.serverPort = std::to_string(server2.port());
        h2.sock.setCapTicker(&ticker);
        h2.sock.CreateSocket();
        ASSERT_TRUE(h2.sock.StartConnect("127.0.0.1", h2.profile.serverPort));
        ASSERT_TRUE(server2.accept());
        auto& peer2 = server2.connection();
        ASSERT_TRUE(peer2.waitForLine("USER "));
        for (const std::string& reply : c.replies) ASSERT_TRUE(peer2.send(reply + "\r\n"));
        if (c.silentSeconds > 0) {
            if (!c.replies.empty()) {
                ASSERT_TRUE(peer2.waitForLine("CAP REQ"));
            }
            for (int i = 1; i < c.silentSeconds; ++i) ticker.tick();
            ASSERT_TRUE(peer2.send("PING :before\r\n"));
            ASSERT_TRUE(peer2.waitForLine("PONG :before"));
            EXPECT_EQ(peer2.received().find("CAP END"), std::string::npos)
                << "one second too early";
            ticker.tick();
        }
        ASSERT_TRUE(peer2.waitForLine("CAP END"));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return h2.statusText().find(cp949::fromUtf8(c.status)) != std::string::npos;
        })) << h2.statusText();
        // The answer a server without CAP gives our CAP END is not shown as an error of
        // something typed, and no second END follows.
        ASSERT_TRUE(
            peer2.send(":irc.test 421 * CAP :Unknown command\r\n"
                       ":irc.test 001 quibtest :Welcome\r\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return h2.sock.registered(); }));
        ASSERT_TRUE(peer2.send("PING :after\r\n"));
        ASSERT_TRUE(peer2.waitForLine("PONG :after"));
        const std::string& all = peer2.received();
        EXPECT_EQ(all.find("CAP END"), all.rfind("CAP END"));
        EXPECT_FALSE(ticker.running());
    }
}

TEST_F(CapSasl, PlainSendsUtf8CredentialsAndSuccessEndsTheNegotiation) {
    upToAuthenticate();
    EXPECT_TRUE(statusHas("계정 계정(으)로 인증합니다 (PLAIN)."));
    say("AUTHENTICATE +");
    const std::string line = next();
    ASSERT_EQ(line.rfind("AUTHENTICATE ", 0), 0u) << line;
    const QByteArray decoded =
        QByteArray::fromBase64(QByteArray::fromStdString(line.substr(13, line.size() - 15)));
    // UTF-8 whatever the server's encoding: not the CP949 bytes the account is stored in.
    EXPECT_EQ(decoded.toStdString(), std::string("\0계정\0비밀pw", 1 + 6 + 1 + 8));
    say(":irc.test 900 quibtest quibtest!u@h " + std::string("계정") +
        " :You are now logged in as 계정");
    say(":irc.test 903 quibtest :SASL authentication successful");
    EXPECT_EQ(next(), "CAP END\r\n");
    EXPECT_TRUE(waitForStatus("계정 계정(으)로 인증되었습니다")) << h.statusText();
    // A repeated ACK does not start the authentication again.
    const size_t statusLines = h.statusLines().size();
    say(":irc.test CAP quibtest ACK :sasl");
    EXPECT_EQ(sentUntilPong(), "");
    EXPECT_EQ(h.statusLines().size(), statusLines + 1) << "the ACK, raw";
    // The line is there once, not for 900 and again for 903.
    const std::string shown = cp949::fromUtf8("(으)로 인증되었습니다");
    const std::string text = h.statusText();
    EXPECT_EQ(text.find(shown), text.rfind(shown));
}

TEST_F(CapSasl, ALongPasswordGoesInPiecesAndAnExactMultipleEndsWithPlus) {
    h.profile.saslAccount = "acct";
    // "\0acct\0" and 294 bytes: 300 bytes, exactly 400 of base64.
    h.profile.saslPasswordUtf8 = std::string(294, 'p');
    connect();
    say(":irc.test CAP * LS :sasl");
    ASSERT_EQ(next(), "CAP REQ :sasl\r\n");
    say(":irc.test CAP * ACK :sasl");
    ASSERT_EQ(next(), "AUTHENTICATE PLAIN\r\n");
    say(":irc.test AUTHENTICATE +");  // with a prefix, as some servers send it
    const std::string first = next();
    EXPECT_EQ(first.size(), 13 + 400 + 2u);
    EXPECT_EQ(next(), "AUTHENTICATE +\r\n");
}

TEST_F(CapSasl, FailuresAreToldAndTheRegistrationGoesOnUnlessTheUserAskedOtherwise) {
    upToAuthenticate();
    say("AUTHENTICATE +");
    ASSERT_TRUE(peer().waitForLine("AUTHENTICATE "));
    say(":irc.test 908 quibtest PLAIN,EXTERNAL :are available SASL mechanisms");
    say(":irc.test 904 quibtest :SASL authentication failed");
    EXPECT_EQ(next(), "CAP END\r\n");
    EXPECT_TRUE(waitForStatus("서버가 받는 인증 방식: PLAIN,EXTERNAL"));
    EXPECT_TRUE(waitForStatus("계정 인증에 실패했습니다 (SASL authentication failed)."));
    EXPECT_TRUE(statusHas("인증 없이 접속을 계속합니다."));
    EXPECT_EQ(h.sock.state(), ConnectionState::Connected);
}

TEST_F(CapSasl, AFailureWithDisconnectTickedEndsTheConnectionForGood) {
    struct Case {
        const char* name;
        std::string reply;  // after the payload; empty: 15 silent seconds
        std::string status;
    };
    const Case cases[] = {
        {"904", ":irc.test 904 quibtest :SASL authentication failed", "계정 인증에 실패했습니다"},
        {"905", ":irc.test 905 quibtest :Message too long", "인증 정보가 너무 길어"},
        {"902", ":irc.test 902 quibtest :You must use a nick assigned to you", "계정이 잠겨 있어"},
        {"silence", "", "서버가 15초 안에 인증에 답하지 않아 인증을 그만둡니다."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ManualTicker ticker;  // outlives the session that holds it
        MainSockHarness h2;
        LoopbackServer server2;
        h2.profile.serverPort = std::to_string(server2.port());
        h2.profile.saslAccount = "acct";
        h2.profile.saslPasswordUtf8 = "pw";
        h2.profile.saslRequired = true;
        h2.sock.setCapTicker(&ticker);
        h2.sock.CreateSocket();
        ASSERT_TRUE(h2.sock.StartConnect("127.0.0.1", h2.profile.serverPort));
        ASSERT_TRUE(server2.accept());
        auto& peer2 = server2.connection();
        ASSERT_TRUE(peer2.send(":irc.test CAP * LS :sasl\r\n:irc.test CAP * ACK :sasl\r\n"));
        ASSERT_TRUE(peer2.waitForLine("AUTHENTICATE PLAIN"));
        ASSERT_TRUE(peer2.send("AUTHENTICATE +\r\n"));
        ASSERT_TRUE(peer2.waitForLine("AUTHENTICATE "));
        if (c.reply.empty()) {
            for (int i = 0; i < CapNegotiation::kSaslTimeoutSeconds; ++i) ticker.tick();
            ASSERT_TRUE(peer2.waitForLine("AUTHENTICATE *"));
        } else {
            ASSERT_TRUE(peer2.send(c.reply + "\r\n"));
        }
        ASSERT_TRUE(peer2.waitForClose());
        EXPECT_EQ(peer2.received().find("CAP END"), std::string::npos);
        EXPECT_TRUE(h2.waitForState(ConnectionState::Idle)) << "no reconnection";
        EXPECT_NE(h2.statusText().find(cp949::fromUtf8(c.status)), std::string::npos)
            << h2.statusText();
        EXPECT_NE(h2.statusText().find(cp949::fromUtf8("인증 실패시 접속 끊기가 켜져 있어")),
                  std::string::npos);
    }
}

// Every way the negotiation can end without a login at all: with "disconnect on failure" ticked
// the connection ends as after a failed one; without it, or without an account, the
// registration goes on as it always did.
TEST_F(CapSasl, ARequiredLoginThatNeverHappensEndsTheConnectionToo) {
    struct Case {
        const char* name;
        std::string lines;   // the server's, after NICK and USER
        int silentSeconds;   // then this long without a word
        bool password;       // the account has its password
        std::string status;  // why, when the login is required
        bool capEnd;  // CAP END follows when the login is not required (with no account, always)
    };
    const Case cases[] = {
        {"no sasl offered", ":irc.test CAP * LS :multi-prefix\r\n:irc.test CAP * ACK :multi-prefix",
         0, true, "서버가 SASL 인증을 지원하지 않습니다.", true},
        {"sasl refused",
         ":irc.test CAP * LS :multi-prefix sasl\r\n:irc.test CAP * NAK :multi-prefix sasl", 0, true,
         "서버가 기능 요청을 거절했습니다 (multi-prefix sasl).", true},
        {"ack without sasl",
         ":irc.test CAP * LS :multi-prefix sasl\r\n:irc.test CAP * ACK :multi-prefix", 0, true,
         "서버가 SASL 인증 요청을 받아들이지 않았습니다.", true},
        {"unknown command", ":irc.test 421 * CAP :Unknown command", 0, true,
         "서버가 CAP 명령을 모릅니다.", true},
        {"invalid subcommand",
         ":irc.test CAP * LS :sasl\r\n:irc.test 410 * REQ :Invalid CAP command", 0, true,
         "서버가 CAP 명령을 모릅니다.", true},
        {"silence", "", CapNegotiation::kCapTimeoutSeconds, true,
         "서버가 10초 안에 CAP에 답하지 않았습니다.", true},
        {"welcome during the login",
         ":irc.test CAP * LS :sasl\r\n:irc.test CAP * ACK :sasl\r\n:irc.test 001 quibtest "
         ":Welcome",
         0, true, "서버가 인증이 끝나기 전에 등록을 마쳤습니다.", false},
        {"no password", ":irc.test CAP * LS :sasl", 0, false,
         "계정 암호도 클라이언트 인증서도 없어 계정 acct(으)로 인증할 수 없습니다.", true},
    };
    enum class Mode { Required, NotRequired, RequiredWithoutAccount };
    for (const Mode mode : {Mode::Required, Mode::NotRequired, Mode::RequiredWithoutAccount}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " / mode " + std::to_string(int(mode)));
            test::ManualTicker ticker;  // outlives the session that holds it
            MainSockHarness h2;
            LoopbackServer server2;
            h2.profile.serverPort = std::to_string(server2.port());
            if (mode != Mode::RequiredWithoutAccount) h2.profile.saslAccount = "acct";
            if (mode != Mode::RequiredWithoutAccount && c.password)
                h2.profile.saslPasswordUtf8 = "pw";
            h2.profile.saslRequired = mode != Mode::NotRequired;
            h2.sock.setCapTicker(&ticker);
            h2.sock.CreateSocket();
            ASSERT_TRUE(h2.sock.StartConnect("127.0.0.1", h2.profile.serverPort));
            ASSERT_TRUE(server2.accept());
            auto& peer2 = server2.connection();
            ASSERT_TRUE(peer2.waitForLine("USER "));
            if (!c.lines.empty()) {
                ASSERT_TRUE(peer2.send(c.lines + "\r\n"));
            }
            for (int i = 0; i < c.silentSeconds; ++i) ticker.tick();
            const std::string& sent = peer2.received();
            const auto status = [&](const std::string& utf8) {
                return h2.statusText().find(cp949::fromUtf8(utf8)) != std::string::npos;
            };
            if (mode == Mode::Required) {
                EXPECT_TRUE(peer2.waitForClose()) << h2.statusText();
                EXPECT_NE(sent.find("QUIT\r\n"), std::string::npos);
                EXPECT_EQ(sent.find("CAP END"), std::string::npos);
                EXPECT_EQ(sent.find("USERHOST"), std::string::npos) << "a welcome that stands";
                EXPECT_TRUE(h2.waitForState(ConnectionState::Idle)) << "no reconnection";
                EXPECT_TRUE(status(c.status)) << h2.statusText();
                EXPECT_TRUE(status("인증 실패시 접속 끊기가 켜져 있어 접속을 끊습니다."));
                EXPECT_FALSE(status("그대로 등록합니다")) << h2.statusText();
                continue;
            }
            ASSERT_TRUE(peer2.send(":irc.test 001 quibtest :Welcome\r\n"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return h2.sock.registered(); }));
            ASSERT_TRUE(peer2.send("PING :after\r\n"));
            ASSERT_TRUE(peer2.waitForLine("PONG :after"));
            EXPECT_EQ(sent.find("QUIT"), std::string::npos);
            EXPECT_EQ(sent.find("CAP END") != std::string::npos,
                      c.capEnd || mode == Mode::RequiredWithoutAccount);
            EXPECT_EQ(h2.sock.state(), ConnectionState::Connected);
            EXPECT_FALSE(status("인증 실패시 접속 끊기")) << h2.statusText();
        }
    }
}

TEST_F(CapSasl, SilenceDuringAuthenticationAbortsAndGoesOnAs904) {
    upToAuthenticate();
    tick(CapNegotiation::kSaslTimeoutSeconds - 1);
    EXPECT_EQ(sentUntilPong(), "");
    tick(1);
    EXPECT_EQ(next(), "AUTHENTICATE *\r\n");
    EXPECT_EQ(next(), "CAP END\r\n");
    // The server's late word on the abort is only told.
    say(":irc.test 906 quibtest :SASL authentication aborted");
    EXPECT_TRUE(waitForStatus("계정 인증을 그만두었습니다."));
    EXPECT_EQ(sentUntilPong(), "");
    EXPECT_EQ(h.sock.state(), ConnectionState::Connected);
}

TEST_F(CapSasl, AClientCertificateAuthenticatesWithExternal) {
    h.profile.saslAccount = "acct";
    h.profile.certFile = "/home/user/quib.pem";
    // The certificate would travel in the TLS handshake; this scripted server speaks plain, so
    // the profile says "secure" only once the plain connection is under way.
    ASSERT_TRUE(h.sock.StartConnect(h.profile.serverAddress, h.profile.serverPort));
    h.profile.useTls = true;
    ASSERT_TRUE(server.accept());
    ASSERT_TRUE(h.waitForState(ConnectionState::Connected));
    EXPECT_EQ(peer().nextLine(), "CAP LS 302\r\n");
    ASSERT_TRUE(peer().waitForLine("USER "));
    say(":irc.test CAP * LS :sasl=PLAIN,EXTERNAL");
    ASSERT_EQ(next(), "CAP REQ :sasl\r\n");
    say(":irc.test CAP * ACK :sasl");
    EXPECT_EQ(next(), "AUTHENTICATE EXTERNAL\r\n");
    say("AUTHENTICATE +");
    EXPECT_EQ(next(), "AUTHENTICATE +\r\n");
    say(":irc.test 907 quibtest :You have already authenticated");
    EXPECT_EQ(next(), "CAP END\r\n");
    EXPECT_TRUE(waitForStatus("이미 인증된 계정입니다."));
}

TEST_F(CapSasl, NoMechanismOfOursMeansNoAttempt) {
    h.profile.saslAccount = "acct";
    h.profile.saslPasswordUtf8 = "pw";
    connect();
    say(":irc.test CAP * LS :sasl=SCRAM-SHA-256");
    ASSERT_EQ(next(), "CAP REQ :sasl\r\n");
    say(":irc.test CAP * ACK :sasl");
    EXPECT_EQ(next(), "CAP END\r\n");
    EXPECT_TRUE(
        waitForStatus("서버가 받는 인증 방식(SCRAM-SHA-256)으로는 이 계정을 인증할 수 "
                      "없습니다."));
}

TEST_F(CapSasl, AnEndlessLsStaysBoundedAndTheRegistrationGoesOn) {
    connect();
    std::string burst;
    for (int i = 0; i < 400; ++i) {
        burst += ":irc.test CAP * LS * :";
        for (int j = 0; j < 20; ++j) burst += "cap" + std::to_string(i * 20 + j) + "=v ";
        burst += "\r\n";
    }
    ASSERT_TRUE(peer().send(burst));
    // Taken as ended after a bounded number of lines: nothing of ours offered, so END at once.
    EXPECT_EQ(next(), "CAP END\r\n");
    EXPECT_LE(h.sock.capabilities().offeredCount(), CapNegotiation::kMaxOffered);
    EXPECT_EQ(sentUntilPong(), "");
}

}  // namespace
}  // namespace quib
