// Which certificates pass without a question, what the user's answers leave behind in
// certs.ini, and the transport policies kept there.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/session/TlsTrust.h"
#include "support/RecordingCertificatePrompter.h"
#include "support/TestApp.h"

namespace quib {
namespace {

using Decision = TlsTrust::Decision;

TlsPeerCertificate selfSigned(const char* fingerprint) {
    TlsPeerCertificate cert;
    cert.sha256 = QString::fromLatin1(fingerprint);
    cert.problemCodes = {18};
    cert.problems = {QStringLiteral("자체 서명된 인증서입니다.")};
    return cert;
}

struct Fixture {
    test::TempInstall install;
    TlsTrust trust{install.paths().file("certs.ini")};
    test::RecordingCertificatePrompter prompter;
    std::vector<Decision> decisions;
    Fixture() { trust.setPrompter(&prompter); }
    void check(const char* host, uint16_t port, const TlsPeerCertificate& cert) {
        trust.check(host, port, cert, [this](Decision d) { decisions.push_back(d); });
    }
};

TEST(TlsTrust, AnswersDecideNowAndLaterAndAPinHoldsOnlyForItsHostAndPort) {
    Fixture f;
    TlsPeerCertificate verified;  // no problems
    f.check("irc.example.net", 6697, verified);
    EXPECT_EQ(f.decisions, std::vector<Decision>{Decision::Accept});
    EXPECT_TRUE(f.prompter.questions.empty());

    // Asked; "항상 허용" pins the fingerprint for this host and port only.
    f.check("irc.example.net", 6697, selfSigned("AA:01"));
    ASSERT_TRUE(f.prompter.open());
    EXPECT_EQ(f.prompter.questions.back().hostPort, QStringLiteral("irc.example.net:6697"));
    EXPECT_FALSE(f.prompter.questions.back().changed);
    f.prompter.answer(TrustAnswer::AcceptAlways);
    EXPECT_EQ(f.decisions.back(), Decision::Accept);
    EXPECT_EQ(f.trust.pinnedFingerprint("irc.example.net", 6697), "AA:01");
    EXPECT_EQ(f.install.readFile("certs.ini"), "[Pins]\r\nirc.example.net:6697=AA:01\r\n");

    const size_t asked = f.prompter.questions.size();
    f.check("irc.example.net", 6697, selfSigned("AA:01"));  // pinned: silent
    EXPECT_EQ(f.prompter.questions.size(), asked);
    EXPECT_EQ(f.decisions.back(), Decision::Accept);

    f.check("irc.example.net", 7000, selfSigned("AA:01"));  // another port: asked
    EXPECT_EQ(f.prompter.questions.size(), asked + 1);
    EXPECT_FALSE(f.prompter.questions.back().changed);
    f.prompter.answer(TrustAnswer::AcceptOnce);
    f.check("irc.example.net", 7000, selfSigned("AA:01"));  // once: for this run, not stored
    EXPECT_EQ(f.prompter.questions.size(), asked + 1);
    EXPECT_EQ(f.trust.pinnedFingerprint("irc.example.net", 7000), "");

    // The pinned host with another certificate: asked again, as a change, and a no stays a no.
    f.check("irc.example.net", 6697, selfSigned("BB:02"));
    ASSERT_TRUE(f.prompter.open());
    EXPECT_TRUE(f.prompter.questions.back().changed);
    EXPECT_EQ(f.prompter.questions.back().pinnedFingerprint, QStringLiteral("AA:01"));
    f.prompter.answer(TrustAnswer::Reject);
    EXPECT_EQ(f.decisions.back(), Decision::Reject);
    EXPECT_EQ(f.trust.pinnedFingerprint("irc.example.net", 6697), "AA:01");

    // An address with colons keeps them apart from the port.
    EXPECT_EQ(TlsTrust::hostPort("::1", 6697), "[::1]:6697");
}

TEST(TlsTrust, AnIPv6PinIsFoundAgainHoweverTheAddressIsTypedAndOldPinsStillHold) {
    Fixture f;
    // Left by an earlier version: an IPv4 pin, and an IPv6 one that was never found again (its
    // line reads as a section header).
    f.install.writeFile("certs.ini", "[Pins]\r\n127.0.0.1:6697=AA:01\r\n[::1]:6697=BB:02\r\n");
    f.check("127.0.0.1", 6697, selfSigned("AA:01"));
    EXPECT_TRUE(f.prompter.questions.empty());
    EXPECT_EQ(f.decisions, std::vector<Decision>{Decision::Accept});

    f.check("[::1]", 6697, selfSigned("BB:02"));
    ASSERT_TRUE(f.prompter.open());
    EXPECT_EQ(f.prompter.questions.back().hostPort, QStringLiteral("[::1]:6697"));
    f.prompter.answer(TrustAnswer::AcceptAlways);
    EXPECT_EQ(f.decisions.back(), Decision::Accept);

    // The next start of the program: no question for any spelling of the address.
    Fixture later;
    later.install.writeFile("certs.ini", f.install.readFile("certs.ini"));
    for (const char* host : {"::1", "[::1]", "0:0:0:0:0:0:0:1"})
        later.check(host, 6697, selfSigned("BB:02"));
    EXPECT_EQ(later.decisions, std::vector<Decision>(3, Decision::Accept));
    EXPECT_TRUE(later.prompter.questions.empty());
    EXPECT_EQ(later.trust.pinnedFingerprint("::1", 7000), "");
    EXPECT_EQ(later.trust.pinnedFingerprint("127.0.0.1", 6697), "AA:01");
    // The new pin went into [Pins]; the old line is left as it was.
    EXPECT_EQ(later.install.readFile("certs.ini"),
              "[Pins]\r\n127.0.0.1:6697=AA:01\r\n::1 port 6697=BB:02\r\n[::1]:6697=BB:02\r\n");
}

TEST(TlsTrust, ANewerQuestionVoidsTheOlderAndAWithdrawnOneNeverAnswers) {
    Fixture f;
    f.check("a.example", 6697, selfSigned("01"));
    auto first = f.prompter;  // the first question's answer, kept as a late click would be
    f.check("a.example", 6697, selfSigned("02"));
    EXPECT_TRUE(f.trust.asking());
    first.answer(TrustAnswer::AcceptAlways);  // late: nothing happens
    EXPECT_TRUE(f.decisions.empty());
    EXPECT_EQ(f.trust.pinnedFingerprint("a.example", 6697), "");
    f.trust.withdraw();
    EXPECT_FALSE(f.trust.asking());
    EXPECT_EQ(f.prompter.withdrawals, 1);
    EXPECT_FALSE(f.prompter.open());
    EXPECT_TRUE(f.decisions.empty());

    // Nobody to ask: a certificate that does not verify is refused.
    f.trust.setPrompter(nullptr);
    f.check("a.example", 6697, selfSigned("03"));
    EXPECT_EQ(f.decisions, std::vector<Decision>{Decision::Refuse});
}

TEST(TlsTrust, APolicyHoldsForItsDurationAndZeroForgetsIt) {
    test::TempInstall install;
    TlsTrust trust(install.paths().file("certs.ini"));
    const int64_t now = 1'800'000'000;
    EXPECT_FALSE(trust.stsPolicy("irc.example.net", now));
    ASSERT_TRUE(trust.storeStsPolicy("irc.example.net", 6697, 3600, now));
    struct Case {
        int64_t at;
        bool holds;
    } cases[] = {{now, true}, {now + 3599, true}, {now + 3600, false}, {now + 99999, false}};
    for (const Case& c : cases) {
        const auto policy = trust.stsPolicy("irc.example.net", c.at);
        EXPECT_EQ(policy.has_value(), c.holds) << c.at;
        if (policy) {
            EXPECT_EQ(policy->port, 6697);
        }
    }
    EXPECT_FALSE(trust.stsPolicy("other.example.net", now));
    // An IPv6 address typed in brackets keeps its policy as well.
    ASSERT_TRUE(trust.storeStsPolicy("[::1]", 6697, 3600, now));
    EXPECT_TRUE(trust.stsPolicy("[::1]", now));
    EXPECT_TRUE(trust.stsPolicy("::1", now));
    // A refresh moves the expiry; a huge duration does not wrap into the past.
    trust.storeStsPolicy("irc.example.net", 6697, INT64_MAX, now);
    EXPECT_TRUE(trust.stsPolicy("irc.example.net", now + 10LL * 365 * 24 * 3600));
    trust.storeStsPolicy("irc.example.net", 6697, 0, now);
    EXPECT_FALSE(trust.stsPolicy("irc.example.net", now));
    // A hand-damaged entry is no policy.
    install.writeFile("certs.ini", "[STS]\r\nbad.example=0,99999999999\r\nworse.example=6697\r\n");
    EXPECT_FALSE(trust.stsPolicy("bad.example", now));
    EXPECT_FALSE(trust.stsPolicy("worse.example", now));
}

}  // namespace
}  // namespace quib
