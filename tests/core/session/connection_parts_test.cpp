// The parts of a connection that decide without a socket: the security of the next attempt
// and the transport policies kept for a host, the waits between reconnection attempts and the
// registration clock, and the order of what the transport refuses to take at once.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/session/Reconnection.h"
#include "core/session/SecurityPolicy.h"
#include "core/session/SendQueue.h"
#include "core/session/TlsTrust.h"
#include "support/ManualTicker.h"
#include "support/TestApp.h"

namespace quib {
namespace {

using Reason = SecurityPolicy::Reason;

constexpr int64_t kNow = 1800000000;
const std::string kHost = "irc.example.net";

// ---- SecurityPolicy ----

TEST(SecurityPolicy, TheNextAttemptIsSecureWhenChosenAskedForOrKeptByAPolicy) {
    struct Case {
        const char* name;
        bool trustFile;
        bool useTls;
        std::optional<int64_t> policyExpires;  // a policy for kHost on 6697 runs out kNow + this
        uint16_t upgrade;                      // a TLS port the server asked us back to
        std::string host, port;                // as the user gave them
        bool secure;
        uint16_t expectedPort;
        Reason reason;
    };
    const Case cases[] = {
        {"plain", true, false, std::nullopt, 0, kHost, "6667", false, 6667, Reason::Chosen},
        {"TLS chosen", true, true, std::nullopt, 0, kHost, "6697", true, 6697, Reason::Chosen},
        {"a policy in force turns plain into TLS on its port", true, false, 60, 0, kHost, "6667",
         true, 6697, Reason::KeptPolicy},
        {"a policy that just ran out leaves plain alone", true, false, 0, 0, kHost, "6667", false,
         6667, Reason::Chosen},
        {"a policy of another host leaves plain alone", true, false, 60, 0, "other.example.net",
         "6667", false, 6667, Reason::Chosen},
        {"TLS chosen keeps its own port under a policy", true, true, 60, 0, kHost, "7000", true,
         7000, Reason::Chosen},
        {"an upgrade comes before a policy", true, false, 60, 6900, kHost, "6667", true, 6900,
         Reason::Upgrade},
        {"an upgrade without a trust file", false, false, std::nullopt, 6900, kHost, "6667", true,
         6900, Reason::Upgrade},
        {"the port as atoi reads it, cut to 16 bits", false, false, std::nullopt, 0, kHost,
         "70000x", false, 4464, Reason::Chosen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempInstall install;
        const QString certsIni = install.paths().file("certs.ini");
        if (c.policyExpires) {
            ASSERT_TRUE(
                TlsTrust(certsIni).storeStsPolicy(kHost, 6697, 60, kNow + *c.policyExpires - 60));
        }
        SecurityPolicy policy;
        if (c.trustFile) policy.useTrustFile(certsIni);
        policy.setWallClock([] { return kNow; });
        policy.setSecurity(c.useTls, "");
        policy.setUpgradePort(c.upgrade);

        const SecurityPolicy::Attempt attempt = policy.nextAttempt(c.host, c.port);
        EXPECT_EQ(attempt.secure, c.secure);
        EXPECT_EQ(attempt.port, c.expectedPort);
        EXPECT_EQ(attempt.reason, c.reason);
        // An upgrade serves one attempt.
        EXPECT_EQ(policy.upgradePort(), 0);
        EXPECT_NE(policy.nextAttempt(c.host, c.port).reason, Reason::Upgrade);
    }
}

TEST(SecurityPolicy, AKeptPolicyCountsFromTheEndOfItsConnectionAndZeroForgetsIt) {
    test::TempInstall install;
    const QString certsIni = install.paths().file("certs.ini");
    int64_t now = kNow;
    SecurityPolicy policy;
    policy.useTrustFile(certsIni);
    policy.setWallClock([&] { return now; });
    const TlsTrust kept(certsIni);
    auto expires = [&]() -> std::optional<int64_t> {
        const std::optional<TlsTrust::StsPolicy> found = kept.stsPolicy(kHost, now);
        if (!found) return std::nullopt;
        EXPECT_EQ(found->port, 6697);
        return found->expires;
    };

    policy.keepStsPolicy(kHost, 6697, 300);
    EXPECT_EQ(expires(), kNow + 300);
    now += 1000;  // the connection outlasts the policy's five minutes
    policy.refreshStsPolicy();
    EXPECT_EQ(expires(), kNow + 1300);
    // Counted from the end of that connection only: the next end does not stretch it.
    now += 100;
    policy.refreshStsPolicy();
    EXPECT_EQ(expires(), kNow + 1300);

    // Withdrawn by the server: gone at once and not written back at the end.
    policy.keepStsPolicy(kHost, 6697, 300);
    policy.keepStsPolicy(kHost, 6697, 0);
    EXPECT_EQ(expires(), std::nullopt);
    policy.refreshStsPolicy();
    EXPECT_EQ(expires(), std::nullopt);
    policy.keepStsPolicy(kHost, 6697, -5);
    policy.refreshStsPolicy();
    EXPECT_EQ(expires(), std::nullopt);
}

// ---- Reconnection ----

struct ReconnectionProbe {
    bool waiting = true;
    std::vector<int> countdown;
    int attempts = 0;
    int timeouts = 0;
    test::ManualTicker ticker;
    Reconnection reconnection{{[this] { return waiting; },
                               [this](int secondsLeft) { countdown.push_back(secondsLeft); },
                               [this] { ++attempts; }, [this] { ++timeouts; }}};
    ReconnectionProbe() { reconnection.setTicker(&ticker); }
    // Ticks until the ticker stops (at most a minute and a bit).
    void tickOut() {
        for (int second = 0; second < 100 && ticker.tick(); ++second) {
        }
    }
};

TEST(Reconnection, EachWaitCountsDownToOneAttemptAndGrowsUntilAWelcome) {
    ReconnectionProbe p;
    p.reconnection.setActive(true);
    for (int wait : {2, 4, 8, 16, 32, 60, 60}) {
        SCOPED_TRACE(wait);
        p.countdown.clear();
        p.attempts = 0;
        ASSERT_EQ(p.reconnection.nextWait(), wait);
        EXPECT_EQ(p.reconnection.secondsLeft(), wait);
        p.reconnection.startCountdown();
        p.tickOut();
        std::vector<int> told(size_t(wait - 1));
        std::generate(told.begin(), told.end(), [n = wait]() mutable { return --n; });
        EXPECT_EQ(p.countdown, told);
        EXPECT_EQ(p.attempts, 1);
        EXPECT_FALSE(p.ticker.running());
    }
    EXPECT_TRUE(p.reconnection.welcomed());  // it ended a reconnection
    EXPECT_FALSE(p.reconnection.active());
    EXPECT_FALSE(p.reconnection.welcomed());
    EXPECT_EQ(p.reconnection.nextWait(), 2);
}

TEST(Reconnection, AWaitEndedEarlyStartsNoAttempt) {
    struct Case {
        const char* name;
        bool userStops;  // else the connection left the wait by itself
        bool activeAfter;
        int nextWait;
    };
    const Case cases[] = {
        {"the user stops the attempts", true, false, 2},
        {"the connection no longer waits", false, true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReconnectionProbe p;
        p.reconnection.setActive(true);
        p.reconnection.nextWait();
        ASSERT_EQ(p.reconnection.nextWait(), 4);
        p.reconnection.startCountdown();
        ASSERT_TRUE(p.ticker.tick());
        if (c.userStops) {
            p.reconnection.stop();
            EXPECT_EQ(p.reconnection.secondsLeft(), 0);
        } else {
            p.waiting = false;
        }
        p.tickOut();
        EXPECT_EQ(p.countdown, std::vector{3});
        EXPECT_EQ(p.attempts, 0);
        EXPECT_FALSE(p.ticker.running());
        EXPECT_EQ(p.reconnection.active(), c.activeAfter);
        EXPECT_EQ(p.reconnection.nextWait(), c.nextWait);
    }
}

TEST(Reconnection, TheRegistrationClockEndsAnAttemptOnlyWithoutAWelcome) {
    test::ensureApplication();
    for (bool welcome : {false, true}) {
        SCOPED_TRACE(welcome ? "welcomed" : "never welcomed");
        ReconnectionProbe p;
        p.reconnection.setRegistrationTimeout(std::chrono::milliseconds(20));
        p.reconnection.startRegistrationClock();
        if (welcome) p.reconnection.welcomed();
        QTest::qWait(200);
        EXPECT_EQ(p.timeouts, welcome ? 0 : 1);
    }
}

// ---- SendQueue ----

// A transport that takes at most `room` bytes until given more.
struct SendProbe {
    LineStore statusLog;
    bool open = true;
    size_t room = 0;
    std::string written;
    int overflows = 0;
    SendQueue queue{
        statusLog,
        {[this](const char* data, int64_t length) -> int64_t {
             const size_t taken = std::min(room, size_t(length));
             written.append(data, taken);
             room -= taken;
             return int64_t(taken);
         },
         [this] { return open; }, [] { return false; }, [this] { ++overflows; }, [](int) {}}};
    SendProbe() { queue.setInterval(std::chrono::milliseconds(0)); }  // no pace
};

TEST(SendQueue, WhatTheTransportRefusesWaitsAndNoLaterLineOvertakesIt) {
    test::ensureApplication();
    SendProbe p;
    p.room = 5;
    p.queue.send("PRIVMSG #a :one\r\n");
    EXPECT_EQ(p.written, "PRIVM");
    EXPECT_FALSE(p.queue.canSend());
    EXPECT_EQ(p.queue.pending(), "SG #a :one\r\n");
    // The transport has room again, but the new line waits behind the rest of the first.
    p.room = 1000;
    p.queue.send("PRIVMSG #a :two\r\n");
    EXPECT_EQ(p.written, "PRIVM");
    p.queue.flush();
    EXPECT_EQ(p.written, "PRIVMSG #a :one\r\nPRIVMSG #a :two\r\n");
    EXPECT_TRUE(p.queue.canSend());
    EXPECT_TRUE(p.queue.pending().empty());

    // Without a connection every line waits, up to the bound; the rest is refused whole.
    p.open = false;
    const std::string line = std::string(8000, 'x') + "\r\n";
    size_t kept = 0;
    while (p.overflows == 0 && kept < 1000) {
        p.queue.send(line);
        if (p.overflows == 0) ++kept;
    }
    EXPECT_EQ(p.overflows, 1);
    EXPECT_EQ(p.queue.pending().size(), kept * line.size());
    EXPECT_LE(p.queue.pending().size(), size_t(1) << 20);
    EXPECT_GT(p.queue.pending().size() + line.size(), size_t(1) << 20);
}

}  // namespace
}  // namespace quib
