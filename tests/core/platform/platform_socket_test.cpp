// The event socket on real loopback connections with a real event loop.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/platform/Cp949.h"
#include "core/platform/HostLookup.h"
#include "core/platform/Socket.h"
#include "core/platform/SocketErrorText.h"
#include "support/TestApp.h"

using namespace quib;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
// Upper bound for each wait. A wait ends as soon as its condition holds.
constexpr int kWaitMs = 5000;
// How long the loop keeps running after the expected events, to show that nothing follows.
constexpr int kQuietMs = 150;

using Events = std::vector<std::pair<int, int>>;

// Keeps the event loop running until the deadline. Each processEvents call may wait up to the time
// left, so events arriving in the window are delivered.
void runLoopFor(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, int(deadline.remainingTime()));
}

// Counts the recorded entries of one event type, whatever their error.
int count(const Events& events, int event) {
    int n = 0;
    for (const auto& e : events) n += e.first == event;
    return n;
}

// A listening socket on 127.0.0.1 that accepts every connection and records the accepted
// sockets' events.
struct Listener {
    Socket socket;
    std::unique_ptr<Socket> accepted;
    Events acceptedEvents;

    // Binding to port 0 lets the system choose a free port, which port() reads back.
    Listener() {
        EXPECT_EQ(socket.bindTo(kLoopback, 0), 0);
        EXPECT_EQ(socket.listen(5), 0);
        // On each FD_ACCEPT one connection is taken and replaces the previous one in accepted.
        // Every test uses a single client per listener.
        socket.setEventHandler([this](int event, int) {
            if (event != FD_ACCEPT) return;
            int error = -1;
            accepted = socket.accept(&error);
            ASSERT_TRUE(accepted);
            EXPECT_EQ(error, 0);
            // The accepted socket records its events from the moment it is accepted, so its first
            // WRITE is not lost.
            accepted->setEventHandler(
                [this](int e, int err) { acceptedEvents.emplace_back(e, err); });
        });
    }
    uint16_t port() const { return socket.localPort(); }
    // Polls the loop until some connection has been accepted.
    bool waitAccepted() {
        return QTest::qWaitFor([this] { return accepted != nullptr; }, kWaitMs);
    }
};

// Reads 64 KiB at a time until recv returns 0 or less: no more data, closed, or error. Returns
// everything gathered.
std::string drain(Socket& socket) {
    std::string got;
    char buffer[65536];
    for (;;) {
        int64_t n = socket.recv(buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, size_t(n));
    }
    return got;
}

class SocketTest : public ::testing::Test {
protected:
    // Before the fixture's listener exists: its notifiers need the application's event loop.
    static void SetUpTestSuite() { quib::test::ensureApplication(); }

    // A client connected to the listener, with its events recorded.
    void connectClient(Socket& client, Events& events) {
        // The handler is set before connecting, so FD_CONNECT is recorded too.
        client.setEventHandler([&events](int e, int err) { events.emplace_back(e, err); });
        int rc = client.connectTo(kLoopback, listener.port());
        // The connection may finish at once or be reported as in progress with WouldBlock. Any
        // other code is a failure.
        ASSERT_TRUE(rc == 0 || rc == WsaError::WouldBlock) << rc;
        // The first FD_WRITE marks the connection as ready for sending.
        ASSERT_TRUE(QTest::qWaitFor([&] { return count(events, FD_WRITE) == 1; }, kWaitMs));
        ASSERT_TRUE(listener.waitAccepted());
    }

    Listener listener;
};

TEST_F(SocketTest, ConnectReportsConnectThenExactlyOneWrite) {
    Socket client;
    Events events;
    connectClient(client, events);
    // The accepted side's first event is awaited. Then the quiet window shows that nothing more
    // arrives on either side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !listener.acceptedEvents.empty(); }, kWaitMs));
    runLoopFor(kQuietMs);

    // Exactly one CONNECT and then one WRITE, both without error.
    EXPECT_EQ(events, (Events{{FD_CONNECT, 0}, {FD_WRITE, 0}}));
    // The accepted side gets its WRITE but no CONNECT.
    EXPECT_EQ(listener.acceptedEvents, (Events{{FD_WRITE, 0}}));
    EXPECT_EQ(client.peerAddress(), kLoopback);
    EXPECT_EQ(listener.accepted->peerAddress(), kLoopback);
}

TEST_F(SocketTest, ConnectToClosedPortReportsRefusedAndNothingElse) {
    // A bound socket that does not listen holds the port, so nobody else can be listening.
    Socket holder;
    ASSERT_EQ(holder.bindTo(kLoopback, 0), 0);

    Socket client;
    Events events;
    client.setEventHandler([&](int e, int err) { events.emplace_back(e, err); });
    // A port held by a socket that does not listen refuses connections.
    int rc = client.connectTo(kLoopback, holder.localPort());
    // A refusal reported by connectTo itself ends the test, because no event is expected then.
    if (rc != WsaError::WouldBlock) {
        EXPECT_EQ(rc, WsaError::ConnRefused);
        return;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, kWaitMs));
    runLoopFor(kQuietMs);
    // Otherwise the refusal arrives as one CONNECT carrying ConnRefused, with no CLOSE after it.
    EXPECT_EQ(events, (Events{{FD_CONNECT, WsaError::ConnRefused}}));
}

TEST_F(SocketTest, WriteComesOnceWhenSpaceReturnsAfterWouldBlock) {
    Socket client;
    Events events;
    // A small send buffer fills after a few sends.
    client.setSendBufferSize(4096);
    connectClient(client, events);
    events.clear();

    // Fill until the socket stays full: the kernel may find room again on its own (the peer's
    // window grows), and then one WRITE rightly follows each would-block.
    const std::string chunk(16384, 'x');
    // Up to 50 rounds. Each round sends until send fails and then waits. If no WRITE arrived
    // during the wait, the socket stayed full and the loop ends.
    int64_t sent = 0;
    bool full = false;
    for (int round = 0; round < 50 && !full; ++round) {
        for (;;) {
            int64_t n = client.send(chunk.data(), int64_t(chunk.size()));
            if (n < 0) break;
            sent += n;
        }
        // The failure ending the inner loop must be a full buffer, not a real error.
        ASSERT_EQ(client.lastError(), WsaError::WouldBlock);
        runLoopFor(kQuietMs);
        // At most one WRITE may follow each would-block.
        ASSERT_LE(count(events, FD_WRITE), 1);
        full = events.empty();
        events.clear();
    }
    ASSERT_TRUE(full) << "the socket never stayed full";

    int64_t received = 0;
    // The peer is drained on each poll so room returns. The loop waits for the single WRITE that
    // should announce it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            received += int64_t(drain(*listener.accepted).size());
            return count(events, FD_WRITE) > 0;
        },
        kWaitMs));
    runLoopFor(kQuietMs);
    // A last drain collects data still on its way.
    received += int64_t(drain(*listener.accepted).size());
    EXPECT_EQ(events, (Events{{FD_WRITE, 0}}));
    // Every byte sent arrived, counting sends that wrote only part of a chunk.
    EXPECT_EQ(received, sent);
}

TEST_F(SocketTest, PeerCloseOrResetEndsWithOneClose) {
    struct Case {
        const char* name;
        std::string data;
        bool reset;
        int closeError;
    };
    const Case cases[] = {
        {"orderly close after data", std::string(3000, 'a') + "tail", false, 0},
        {"orderly close without data", "", false, 0},
        {"reset", "", true, WsaError::ConnReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener server;
        Socket client;
        Events events;
        std::string got;
        client.setEventHandler([&](int e, int err) {
            events.emplace_back(e, err);
            if (e == FD_READ) {
                char small[1000];  // smaller than what was sent, so READ has to come again
                int64_t n = client.recv(small, sizeof small);
                if (n > 0) got.append(small, size_t(n));
            }
        });
        client.connectTo(kLoopback, server.port());
        ASSERT_TRUE(server.waitAccepted());
        // Waiting for the first WRITE ensures the client is fully connected before the peer sends
        // or closes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return count(events, FD_WRITE) == 1; }, kWaitMs));

        Socket& peer = *server.accepted;
        if (!c.data.empty()) {
            // All 3004 bytes must go in a single call.
            ASSERT_EQ(peer.send(c.data.data(), int64_t(c.data.size())), int64_t(c.data.size()));
        }
        if (c.reset) {
            // Linger on with a zero timeout makes close send a reset instead of an orderly
            // shutdown.
            linger hard{1, 0};
            ASSERT_EQ(::setsockopt(peer.descriptor(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard),
                      0);
        }
        peer.close();

        ASSERT_TRUE(QTest::qWaitFor([&] { return count(events, FD_CLOSE) > 0; }, kWaitMs));
        runLoopFor(kQuietMs);
        // All data was read before the close was reported.
        EXPECT_EQ(got, c.data);
        EXPECT_EQ(count(events, FD_CLOSE), 1);
        // CLOSE comes last with the case's error: 0 for an orderly close, ConnReset for a reset.
        EXPECT_EQ(events.back(), std::make_pair(int(FD_CLOSE), c.closeError));
        if (!c.data.empty()) {
            // Reads of 1000 bytes leave data behind, so READ must come again until all of it is
            // read.
            EXPECT_GE(count(events, FD_READ), 2);
        }
    }
}

TEST_F(SocketTest, IgnoredReadIsNotRepeatedUntilTheOwnerReads) {
    Socket client;
    Events events;
    connectClient(client, events);
    events.clear();

    ASSERT_EQ(listener.accepted->send("ping", 4), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.empty(); }, kWaitMs));
    runLoopFor(kQuietMs);
    EXPECT_EQ(events, (Events{{FD_READ, 0}})) << "unread data must not spin as endless READs";
    // All four bytes are still waiting, since the handler read nothing.
    EXPECT_EQ(client.bytesAvailable(), 4);

    char two[2];
    // Reading part of the data re-arms READ, and a second READ follows for the two bytes left.
    ASSERT_EQ(client.recv(two, 2), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.size() == 2; }, kWaitMs));
    EXPECT_EQ(events.back(), std::make_pair(int(FD_READ), 0));
}

TEST_F(SocketTest, AcceptedConnectionExchangesDataBothWays) {
    Socket client;
    Events events;
    std::string clientGot;
    std::string serverGot;
    connectClient(client, events);
    // This replaces the recording handler, so events is no longer filled from here on.
    client.setEventHandler([&](int e, int) {
        if (e == FD_READ) clientGot += drain(client);
    });
    Socket& server = *listener.accepted;
    server.setEventHandler([&](int e, int) {
        if (e == FD_READ) serverGot += drain(server);
    });

    ASSERT_EQ(client.send("NICK quib\r\n", 11), 11);
    ASSERT_EQ(server.send("PING :x\r\n", 9), 9);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return clientGot == "PING :x\r\n" && serverGot == "NICK quib\r\n"; }, kWaitMs));
    // The accepted socket shares the listener's local port.
    EXPECT_EQ(server.localPort(), listener.port());
}

TEST_F(SocketTest, BindToBusyPortFailsWithAddressInUse) {
    Socket other;
    // bindTo returns the error code and also stores it for lastError.
    EXPECT_EQ(other.bindTo(kLoopback, listener.port()), WsaError::AddrInUse);
    EXPECT_EQ(other.lastError(), WsaError::AddrInUse);
}

TEST_F(SocketTest, ClosedSocketReportsNothingMore) {
    Socket client;
    Events events;
    connectClient(client, events);
    events.clear();
    // The peer's data and close are pending, and the client closes before the loop runs. None of
    // those notifications may be delivered.
    listener.accepted->send("data", 4);
    listener.accepted->close();
    client.close();
    runLoopFor(kQuietMs);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(client.isValid());
}

// The owner may close or destroy the socket, or the object that owns it, from inside any event.
TEST_F(SocketTest, HandlerMayCloseOrDestroyTheSocketOrItsOwner) {
    enum class Action { Close, DeleteSocket, DeleteOwner };
    struct Case {
        const char* name;
        int event;
        Action action;
    };
    const Case cases[] = {
        {"delete in CONNECT", FD_CONNECT, Action::DeleteSocket},
        {"delete in WRITE", FD_WRITE, Action::DeleteSocket},
        {"delete in READ", FD_READ, Action::DeleteSocket},
        {"delete in CLOSE", FD_CLOSE, Action::DeleteSocket},
        {"delete the owner in READ", FD_READ, Action::DeleteOwner},
        {"delete the owner in CLOSE", FD_CLOSE, Action::DeleteOwner},
        {"close in CONNECT", FD_CONNECT, Action::Close},
        {"close in READ", FD_READ, Action::Close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener server;
        // The socket is a child of owner, so deleting the owner deletes the socket as well.
        QPointer<QObject> owner = new QObject;
        // The QPointer turns null once the socket is destroyed, which the check after the loop
        // reads.
        QPointer<Socket> client = new Socket(owner);
        Events events;
        bool acted = false;
        // The handler acts on the raw pointer captured at creation, the same object it may close
        // or delete.
        client->setEventHandler([&, raw = client.data()](int e, int err) {
            events.emplace_back(e, err);
            if (e == FD_READ) {
                char one;  // read a little, so that READ keeps coming while data is left
                raw->recv(&one, 1);
            }
            // The case's action happens once, on the case's event. Events before it are only
            // recorded.
            if (e != c.event || acted) return;
            acted = true;
            if (c.action == Action::Close) raw->close();
            if (c.action == Action::DeleteSocket) delete raw;
            if (c.action == Action::DeleteOwner) delete owner.data();
        });
        client->connectTo(kLoopback, server.port());
        ASSERT_TRUE(server.waitAccepted());
        // The peer sends and then closes, so READ and CLOSE both occur for the cases that wait on
        // them.
        server.accepted->send("abc", 3);
        server.accepted->close();

        ASSERT_TRUE(QTest::qWaitFor([&] { return acted; }, kWaitMs));
        runLoopFor(kQuietMs);
        // The event that closed or deleted the socket must be the last one recorded.
        EXPECT_EQ(events.back().first, c.event) << "an event after the socket was closed";
        // Both delete actions destroy the socket, while Close leaves it alive but closed.
        EXPECT_EQ(client.isNull(), c.action != Action::Close);
        // The owner is deleted if it still exists. When it is already gone the pointer is null and
        // the delete does nothing.
        delete owner.data();
    }
}

}  // namespace

TEST(SocketIPv6, ListenerOnBothFamiliesTakesIPv6AndIPv4PeersAndAPlainSocketConnectsOverIPv6) {
    quib::test::ensureApplication();
    // The literal is known to parse, so it is read without a check.
    const IpAddress v6Loopback = *parseIPv6Address("::1");
    Socket listener(Socket::Family::IPv6);
    ASSERT_TRUE(listener.isValid());
    // A machine without IPv6 cannot bind the any-address, and the test is skipped there.
    if (listener.bindTo(IpAddress::anyIPv6(), 0) != 0) GTEST_SKIP() << "no IPv6 on this machine";
    ASSERT_EQ(listener.listen(5), 0);
    std::vector<std::unique_ptr<Socket>> accepted;
    // Every connection is accepted and kept, so both peers stay open for the checks below.
    listener.setEventHandler([&](int event, int) {
        if (event != FD_ACCEPT) return;
        int error = -1;
        if (auto socket = listener.accept(&error)) accepted.push_back(std::move(socket));
    });

    // A socket made for IPv4 takes an IPv6 descriptor for an IPv6 address.
    Socket overIPv6;
    Events sixEvents;
    overIPv6.setEventHandler([&](int e, int err) { sixEvents.emplace_back(e, err); });
    const int rc = overIPv6.connectTo(v6Loopback, listener.localPort());
    ASSERT_TRUE(rc == 0 || rc == WsaError::WouldBlock) << rc;
    Socket overIPv4;
    Events fourEvents;
    overIPv4.setEventHandler([&](int e, int err) { fourEvents.emplace_back(e, err); });
    // An IPv4 client connects to the IPv6 listener. This works only because the listener takes
    // both families.
    const int rc4 = overIPv4.connectTo(kLoopback, listener.localPort());
    ASSERT_TRUE(rc4 == 0 || rc4 == WsaError::WouldBlock) << rc4;
    // Waits until both connections are accepted and both clients have had their first WRITE.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return accepted.size() == 2 && count(sixEvents, FD_WRITE) &&
                   count(fourEvents, FD_WRITE);
        },
        kWaitMs));

    // The IPv6 client also starts with CONNECT without error.
    EXPECT_EQ(sixEvents.front(), std::make_pair(int(FD_CONNECT), 0));
    EXPECT_EQ(overIPv6.family(), Socket::Family::IPv6);
    EXPECT_EQ(formatIpAddress(overIPv6.peerIpAddress()), "::1");
    EXPECT_EQ(overIPv6.peerAddress(), 0u) << "an IPv6 peer has no IPv4 address";
    // The IPv4 peer arrives v4-mapped and is still known by its IPv4 address.
    std::vector<std::string> peers;
    // Sorting removes any dependence on the order of accepts.
    for (const auto& socket : accepted) peers.push_back(formatIpAddress(socket->peerIpAddress()));
    std::sort(peers.begin(), peers.end());
    EXPECT_EQ(peers, (std::vector<std::string>{"::1", "::ffff:127.0.0.1"}));
    // The mapped peer still gives its IPv4 number through peerAddress.
    for (const auto& socket : accepted)
        if (socket->peerIpAddress().isV4Mapped()) EXPECT_EQ(socket->peerAddress(), kLoopback);

    // Data moves over the IPv6 connection like over any other.
    Socket* server = nullptr;
    // The accepted socket that is not v4-mapped is the IPv6 client's peer.
    for (const auto& socket : accepted)
        if (!socket->peerIpAddress().isV4Mapped()) server = socket.get();
    ASSERT_NE(server, nullptr);
    std::string got;
    server->setEventHandler([&](int e, int) {
        if (e == FD_READ) got += drain(*server);
    });
    ASSERT_EQ(overIPv6.send("hello\n", 6), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return got == "hello\n"; }, kWaitMs));
}

// The user reads a Korean reason and the system's own words; the Windows socket numbers the
// layer reports stay inside.
TEST(SocketErrorText, SaysTheReasonInKoreanAndTheSystemsWordsWithoutANumber) {
    struct Case {
        int error;
        const char* shown;
    };
    const Case cases[] = {
        {wsaErrorFromErrno(ECONNREFUSED), "연결이 거부되었습니다 (Connection refused)"},
        {wsaErrorFromErrno(ETIMEDOUT), "연결 시간이 초과되었습니다 (Connection timed out)"},
        {wsaErrorFromErrno(ECONNRESET), "상대방이 연결을 끊었습니다 (Connection reset by peer)"},
        {wsaErrorFromErrno(ENETUNREACH), "네트워크에 연결할 수 없습니다 (Network is unreachable)"},
        {wsaErrorFromErrno(EADDRINUSE), "주소가 이미 사용 중입니다 (Address already in use)"},
        // A number the layer has no name for comes through as the system's.
        {wsaErrorFromErrno(EHOSTDOWN), "네트워크 오류가 발생했습니다 (Host is down)"},
        {99999, "네트워크 오류가 발생했습니다"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const std::string text = socketErrorText(c.error);
        // The expected text is turned from UTF-8 into CP949, the form socketErrorText returns.
        EXPECT_EQ(text, cp949::fromUtf8(c.shown));
        // No digit may appear anywhere, so no error number reaches the user.
        EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos);
    }
}

TEST(IpAddressText, IPv6TextIsReadAndWrittenAndMappedAddressesStandForIPv4) {
    // Hex digits come out in lower case, and the run of zeros is written as "::".
    EXPECT_EQ(formatIpAddress(*parseIPv6Address("2001:DB8:0:0::5")), "2001:db8::5");
    EXPECT_EQ(formatIpAddress(IpAddress::fromIPv4(0x7F000001)), "127.0.0.1");
    // Rejected: empty text, dotted IPv4, two "::", a non-hex digit, and trailing text.
    for (const char* bad : {"", "1.2.3.4", "2001:db8::5::1", "::g", "2001:db8::5 x"})
        EXPECT_FALSE(parseIPv6Address(bad)) << bad;
    const IpAddress mapped = *parseIPv6Address("::ffff:127.0.0.2");
    EXPECT_EQ(mapped.asIPv4(), std::optional<uint32_t>(0x7F000002));
    EXPECT_TRUE(mapped.isLoopback());
    EXPECT_TRUE(parseIPv6Address("::1")->isLoopback());
    EXPECT_FALSE(parseIPv6Address("::2")->isLoopback());
    // "::1" is not v4-mapped, so it has no IPv4 number.
    EXPECT_FALSE(parseIPv6Address("::1")->asIPv4());
}

TEST(HostAddress, AddressesInTextAreTakenAsTheyAreAndNamesAreLookedUp) {
    EXPECT_EQ(formatIpAddress(*resolveHostAddress("127.0.0.1")), "127.0.0.1");
    EXPECT_EQ(formatIpAddress(*resolveHostAddress("::1")), "::1");
    // An IPv6 result has v6 set.
    EXPECT_TRUE(resolveHostAddress("::1")->v6);
    const auto local = resolveHostAddress("localhost");
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->isLoopback()) << formatIpAddress(*local);
    // An empty name resolves to nothing.
    EXPECT_FALSE(resolveHostAddress(""));
}

TEST(HostAddress, AddressesWrittenOutAreKnownFromNames) {
    struct Case {
        const char* text;
        const char* address;  // null: not an address
    };
    // "127.1" is the short dotted form of 127.0.0.1. Brackets are allowed only around IPv6. Names,
    // unbalanced brackets, a port suffix and empty text are not addresses.
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.1", "127.0.0.1"},
        {"::1", "::1"},
        {"[::1]", "::1"},
        {"[2001:db8::5]", "2001:db8::5"},
        {"localhost", nullptr},
        {"irc.example.net", nullptr},
        {"[127.0.0.1]", nullptr},
        {"[::1", nullptr},
        {"::1]", nullptr},
        {"irc.example.net:6667", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = parseAddressLiteral(c.text);
        ASSERT_EQ(address.has_value(), c.address != nullptr);
        if (address) EXPECT_EQ(formatIpAddress(*address), c.address);
    }
    // resolveHostAddress takes the bracketed form as well.
    EXPECT_EQ(formatIpAddress(*resolveHostAddress("[::1]")), "::1");
}

TEST(HostAddress, EveryAddressOfANameComesBackOnTheWindowThreadInTheLookupsOrder) {
    quib::test::ensureApplication();
    // The system's own lookup: every address of a loopback name, each once.
    const std::vector<IpAddress> local = resolveAllAddresses("localhost");
    ASSERT_FALSE(local.empty());
    for (const IpAddress& address : local) EXPECT_TRUE(address.isLoopback());
    // Each address of the name appears exactly once.
    for (const IpAddress& address : local)
        EXPECT_EQ(std::count(local.begin(), local.end(), address), 1) << formatIpAddress(address);
    // An address in text resolves to exactly that one address.
    EXPECT_EQ(resolveAllAddresses("::1"), std::vector{*parseIPv6Address("::1")});

    // The IPv6 address is listed first, so the result must keep the lookup's order rather than
    // sort by family.
    const std::vector<IpAddress> made = {*parseIPv6Address("::1"), IpAddress::fromIPv4(kLoopback),
                                         IpAddress::fromIPv4(kLoopback + 1)};
    const auto windowThread = std::this_thread::get_id();
    // The lookup writes the id of the thread it ran on through this shared pointer.
    auto lookupThread = std::make_shared<std::thread::id>(windowThread);
    // The lookup function records its thread and answers only "irc.test".
    auto stand_in = [made, lookupThread](const std::string& name) {
        *lookupThread = std::this_thread::get_id();
        return name == "irc.test" ? made : std::vector<IpAddress>{};
    };
    // As long as this token lives, the answer is delivered.
    auto alive = std::make_shared<int>(0);
    std::optional<std::vector<IpAddress>> got;
    lookUpLater("irc.test", stand_in, alive, [&](std::vector<IpAddress> found) {
        // The answer must arrive on the thread that asked.
        EXPECT_EQ(std::this_thread::get_id(), windowThread);
        got = std::move(found);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, kWaitMs));
    EXPECT_EQ(*got, made);
    // The lookup itself ran on another thread.
    EXPECT_NE(*lookupThread, windowThread);

    // A lookup whose owner gave up: its answer is dropped.
    bool late = false;
    auto gone = std::make_shared<int>(0);
    lookUpLater("irc.test", stand_in, gone, [&](std::vector<IpAddress>) { late = true; });
    // Releasing the token before the loop runs means the answer must be dropped.
    gone.reset();
    runLoopFor(kQuietMs);
    EXPECT_FALSE(late);
}
