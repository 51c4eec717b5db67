// A scripted server that sends the whole program a seeded stream of hostile lines while two
// channel windows are open: own JOINs for names that are no channels and for channels again
// and again, repeated JOINs and names replies, ban replies nobody asked for, "P" lines, random
// mutations of real lines, overlong lines, lone CP949 lead bytes, NUL, lone CR and LF.  Then a
// PING: the PONG must come back at once, the lists must stay bounded, and settings.ini must stay
// CP949 with the main window's section untouched but for the nickname.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <random>
#include <set>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/session/MainSock.h"
#include "support/LoopbackServer.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"
#include "core/app/QuibCore.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/TChanForm.h"

namespace quib::test {
namespace {

constexpr int kOtherChannels = 12;  // the own JOINs go to these and to #one and #two
constexpr int kNicks = 40;          // members that come and go

const char* const kRealLines[] = {
    ":me!u@h JOIN :#one",
    ":me!u@h JOIN :myinfo",
    ":me!u@h JOIN :MyInfo",
    ":me!u@h JOIN SERVER0",
    ":me!u@h PART #w3 :bye",
    ":bob!u@h JOIN :#one",
    ":bob!u@h PART #one :later",
    ":bob!u@h QUIT :gone",
    ":bob!u@h NICK :robert",
    ":op!u@h MODE #one +ovl bob bob 50",
    ":op!u@h MODE #two +b *!*@x",
    ":op!u@h KICK #one bob :out",
    ":op!u@h TOPIC #one :new topic",
    ":bob!u@h PRIVMSG #one :hello there",
    ":bob!u@h PRIVMSG #one :\x01"
    "ACTION waves\x01",
    ":bob!u@h PRIVMSG me :\x01"
    "DCC CHAT chat 2130706433 1\x01",
    ":irc.test 353 me = #one :@op +bob carol dave",
    ":irc.test 366 me #one :End of NAMES list",
    ":irc.test 367 me #one *!*@bad alice 47100",
    ":irc.test 368 me #one :End of channel ban list",
    ":irc.test 324 me #one +tnkl key 10",
    ":irc.test 332 me #one :topic",
    ":irc.test 333 me #one alice 47100",
    "PX :not a ping",
    "PRIVMSG :odd",
};

class HostileStream {
public:
    explicit HostileStream(uint32_t seed) : random_(seed) {}

    // One hostile line with its line end (or a piece of one without it).
    std::string next() {
        switch (pick(10)) {
            case 0:
                return line(":me!u@h JOIN :#w" + std::to_string(pick(kOtherChannels)));
            case 1:
                return line(pick(2) ? ":me!u@h JOIN :#one" : ":me!u@h JOIN :myinfo");
            case 2:
                return line(":" + nick() + "!u@h JOIN :#one");
            case 3: {
                std::string names =
                    ":irc.test 353 me = #" + std::string(pick(2) ? "one" : "two") + " :";
                for (int i = 0; i < 20; ++i) names += (pick(3) == 0 ? "@" : "") + nick() + " ";
                return line(names);
            }
            case 4:
                return line(":irc.test 367 me #one *!*@" + nick() + " op 47100");
            case 5:
                return line("P" + nick());
            case 6:
                return line(std::string(8192 + pick(2000), char('a' + pick(26))));
            case 7: {
                // Lone line ends, lone lead bytes, a NUL.
                const std::string odd[] = {
                    "\r", "\n", "\x81", "\xFE\r\n", std::string("\0\r\n", 3), ":x\x81\r\n"};
                return odd[pick(int(std::size(odd)))];
            }
            default:
                return mutated(kRealLines[pick(int(std::size(kRealLines)))]);
        }
    }

private:
    int pick(int n) { return int(random_() % uint32_t(n)); }
    std::string nick() { return "n" + std::to_string(pick(kNicks)); }
    static std::string line(const std::string& text) { return text + "\r\n"; }

    std::string mutated(std::string text) {
        const char bytes[] = {'\0', '\r', '\n', ' ', ':', '!', '#', '\x81', '\xA1', '\xFF', '@'};
        for (int edits = 1 + pick(4); edits > 0; --edits) {
            const size_t at = text.empty() ? 0 : size_t(pick(int(text.size())));
            const char byte = bytes[pick(int(std::size(bytes)))];
            switch (pick(3)) {
                case 0:
                    if (!text.empty()) text[at] = byte;
                    break;
                case 1:
                    text.insert(text.begin() + std::ptrdiff_t(at), byte);
                    break;
                default:
                    if (!text.empty()) text.erase(at, 1 + size_t(pick(4)));
                    break;
            }
        }
        return line(text);
    }

    std::mt19937 random_;
};

bool isCp949(const std::string& bytes) {
    QStringDecoder decoder("windows-949");
    decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return !decoder.hasError();
}

// The whole program, shown and connected as "me" to a loopback server that plays the
// hostile one.
struct HostileServer : ::testing::Test {
    TempInstall install;
    RecordingPrompter prompter;
    LoopbackServer server;
    std::unique_ptr<TIrcMainForm> form;

    HostileServer() { ensureApplication(); }

    // Returns once the server has read our USER.
    void connect() {
        ASSERT_TRUE(server.isListening());
        form =
            std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(install.paths(), prompter));
        form->show();
        form->profile().nickName = "me";
        form->profile().userId = "me";
        form->profile().realName = "me";
        ASSERT_TRUE(form->mainSock()->StartConnect("127.0.0.1", std::to_string(server.port())));
        ASSERT_TRUE(server.accept());
        ASSERT_TRUE(server.connection().waitForLine("USER "));
    }
};

TEST_F(HostileServer, CannotWedgeBloatOrPolluteTheProgram) {
    const std::string myInfo =
        "[MyInfo]\r\nNickName=me\r\nFirstTimeChannelRun=0\r\nWindowPosX=10\r\nWindowPosY=20\r\n"
        "WindowWidth=700\r\nWindowHeight=500\r\nServer=SERVER0\r\n" +
        std::string("RealName=") + cp949::fromUtf8("이름") + "\r\n";
    install.writeFile("settings.ini", myInfo);
    const IniFile settings(install.paths().settingsIni());
    const std::vector<IniFile::Entry> myInfoBefore = settings.readSection("MyInfo");

    ASSERT_NO_FATAL_FAILURE(connect());
    MainSock& sock = *form->mainSock();
    PosixStream& peer = server.connection();
    ASSERT_TRUE(
        peer.send(":irc.test 001 me :Welcome\r\n:me!u@h JOIN :#one\r\n"
                  ":me!u@h JOIN :#two\r\n:irc.test 353 me = #one :@me bob\r\n"
                  ":irc.test 366 me #one :End\r\n"));
    ASSERT_TRUE(peer.waitForLine("MODE #two"));

    for (uint32_t seed : {15u, 1500u, 150000u}) {
        SCOPED_TRACE(seed);
        HostileStream stream(seed);
        std::string burst;
        for (int i = 0; i < 1500; ++i) burst += stream.next();
        // Whatever the last piece left unfinished is ended before the PING.
        burst += "\r\nPING :hostile-" + std::to_string(seed) + "\r\n";
        ASSERT_TRUE(peer.send(burst, 20000));
        ASSERT_TRUE(peer.waitForLine("PONG :hostile-" + std::to_string(seed), 10000));

        ChannelWindowList& windows = sock.Windows();
        // #one, #two, the #w channels and the few channel names that mutated JOINs invent;
        // a window per JOIN would be hundreds.
        EXPECT_LE(windows.size(), size_t(2 + kOtherChannels + 30));
        EXPECT_EQ(size_t(form->joinedChannels().count()), windows.size());
        std::set<std::string> rows;
        for (int row = 0; row < form->joinedChannels().count(); ++row)
            rows.insert(form->joinedChannels().at(row));
        EXPECT_EQ(rows.size(), size_t(form->joinedChannels().count()));
        windows.forEach([&](Channel& channel) {
            const std::string& name = channel.state.name();
            EXPECT_TRUE(name[0] == '#' || name[0] == '&' || name[0] == '+' || name[0] == '!')
                << name;
            // The listed nicks, the own one and a few that mutated lines could invent.
            EXPECT_LE(channel.state.members().size(), kNicks + 200) << name;
            EXPECT_TRUE(channel.state.bans().empty()) << name;
        });
        ASSERT_NE(windows.findByName("#one"), nullptr);
        EXPECT_LE(prompter.notices.size(), 1u);
        EXPECT_TRUE(prompter.messages.empty());
    }

    const std::string stored = install.readFile("settings.ini");
    EXPECT_TRUE(isCp949(stored));
    // [MyInfo] as it was, but for the nickname the connection stores.
    auto withoutNick = [](std::vector<IniFile::Entry> entries) {
        std::vector<std::string> out;
        for (const auto& entry : entries)
            if (entry.key != "NickName") out.push_back(entry.key + "=" + entry.value);
        return out;
    };
    EXPECT_EQ(withoutNick(settings.readSection("MyInfo")), withoutNick(myInfoBefore));
    form.reset();
}

// Built with a sanitizer the program is several times slower and bigger by design; the time
// and memory bounds below are for the program as shipped.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMeasuredBuild = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMeasuredBuild = false;
#else
constexpr bool kMeasuredBuild = true;
#endif
#else
constexpr bool kMeasuredBuild = true;
#endif

int64_t residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong() / 1024;
    return -1;
}

// A server that forces thousands of own JOINs on us: the channels are all joined and listed,
// windows open up to the ceiling, one status line says the rest have none, and the PING after
// them is answered at once by a program that has stayed small.
TEST_F(HostileServer, ThousandsOfForcedJoinsOpenBoundedWindows) {
    ASSERT_NO_FATAL_FAILURE(connect());
    MainSock& sock = *form->mainSock();
    PosixStream& peer = server.connection();
    ASSERT_TRUE(peer.send(":irc.test 001 me :Welcome\r\n"));

    constexpr int kJoins = 5000;
    std::string burst;
    for (int i = 0; i < kJoins; ++i) burst += ":me!u@h JOIN :#forced" + std::to_string(i) + "\r\n";
    burst += "PING :after-joins\r\n";
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(peer.send(burst, 60000));
    ASSERT_TRUE(peer.waitForLine("PONG :after-joins", 60000));
    const qint64 pongMs = clock.elapsed();

    EXPECT_EQ(sock.Windows().size(), ServerHandlers::kMaxChannelWindows);
    EXPECT_EQ(form->joinedChannels().count(), kJoins);
    ASSERT_NE(sock.Windows().findByName("#forced0"), nullptr);
    // The first windows open shown; later ones wait hidden until opened from the list.
    auto formOf = [&sock](const std::string& name) {
        return static_cast<TChanForm*>(sock.Windows().findByName(name)->view.get());
    };
    EXPECT_TRUE(formOf("#forced0")->isVisible());
    EXPECT_FALSE(formOf("#forced" + std::to_string(ServerHandlers::kMaxShownChannelWindows))
                     ->isVisible());
    EXPECT_EQ(sock.Windows().findByName("#forced" + std::to_string(kJoins - 1)), nullptr);
    int notes = 0;
    const LineStore& status = form->statusLog();
    for (int64_t i = status.firstLine(); i < status.lineCount(); ++i)
        notes += status.text(i).contains(QStringLiteral("개에 이르러")) ? 1 : 0;
    EXPECT_EQ(notes, 1);
    // The panes keep what the profile says.
    EXPECT_EQ(status.lineLimit(), form->profile().statusScrollbackLines);
    EXPECT_EQ(sock.Windows().findByName("#forced0")->state.lines().lineLimit(),
              form->profile().scrollbackLines);
    if (kMeasuredBuild) {
        // The budget is 5 s on a quiet machine (bench_hostile measures it); here other tests
        // run beside this one, so only a time far beyond it fails.  The waits after each shown
        // window are time the processor is free, which a busy machine does not stretch.
        const qint64 waitsMs = qint64(ServerHandlers::kMaxShownChannelWindows) *
                               MainSock::kNewWindowPause.count();
        EXPECT_LT(pongMs, 10000 + waitsMs);
        EXPECT_LT(residentMiB(), 1024);
    }
    form.reset();
}

}  // namespace
}  // namespace quib::test
