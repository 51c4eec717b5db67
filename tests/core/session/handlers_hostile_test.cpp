// What a server cannot make the handlers do however it words its lines: windows for names that
// are no channels, second windows and list rows, members listed twice, ban lists nobody asked
// for, and boxes that hold up the reading.
#include <algorithm>
#include "core/channel/ChannelCommands.h"
#include "core/platform/Cp949.h"
#include "core/session/ServerHandlers.h"

#include "support/MainSockHarness.h"

namespace quib::test {
namespace {

class Hostile : public HandlerFixture {};

TEST_F(Hostile, OnlyChannelNamesGetAWindowAndARejoinReusesIt) {
    struct Case {
        const char* name;
        bool window;
    };
    const Case cases[] = {
        {"#a", true},      {"&b", true},      {"+c", true},  {"!d", true},
        {"myinfo", false}, {"MyInfo", false}, {"a#", false}, {"*", false},
    };
    feed(":irc.test 001 me :Welcome");
    EXPECT_EQ(sent(), "USERHOST me\r\n");
    int windows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int again = 0; again < 3; ++again) feed(std::string(":me!u@h JOIN :") + c.name);
        if (c.window) ++windows;
        EXPECT_EQ(channel(c.name) != nullptr, c.window);
        EXPECT_EQ(this->windows.created(), windows);
        EXPECT_EQ(joinedChannels.count(), windows);
        if (c.window) {
            EXPECT_EQ(window(c.name)->restored, 1);
        }
        EXPECT_EQ(sent(), c.window ? std::string("MODE ") + c.name + "\r\n" + "MODE " + c.name +
                                         "\r\nMODE " + c.name + "\r\n"
                                   : "");
    }
}

TEST_F(Hostile, MessagesFromEndlessNewNicksStopOpeningWindows) {
    joinAsMe({"#c"});
    const size_t bound = ServerHandlers::kMaxPrivateWindows;
    for (size_t i = 0; i < bound + 50; ++i)
        feed(":n" + std::to_string(i) + "!u@h PRIVMSG me :hello " + std::to_string(i));
    EXPECT_EQ(sock.privateWindows()->size(), bound);
    EXPECT_EQ(privateForms.made.size(), bound);
    // The others are read in the status window, with one note saying why.
    const std::string status = statusText();
    EXPECT_NE(status.find("hello " + std::to_string(bound + 49)), std::string::npos);
    const std::string note = cp949::fromUtf8("*** 대화 창이 100개에 이르러 n100 님부터");
    EXPECT_NE(status.find(note), std::string::npos) << status;
    EXPECT_EQ(status.find(note), status.rfind(cp949::fromUtf8("*** 대화 창이")));
    // A nick with a window keeps talking in it.
    feed(":n7!u@h PRIVMSG me :still here");
    ASSERT_NE(privateWindow("n7"), nullptr);
    EXPECT_NE(privateWindow("n7")->lines.back().find("still here"), std::string::npos);
}

TEST_F(Hostile, AMemberIsListedOnceWhateverTheServerRepeats) {
    joinAsMe({"#c"});
    const std::string names = ":irc.test 353 me = #c :@me +alice bob";
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"the same JOIN again and again",
         std::vector<std::string>(200, ":bob!u@h JOIN :#c"),
         {"@me", "+alice", "bob"}},
        {"names replies without their end",
         std::vector<std::string>(100, names),
         {"@me", "+alice", "bob"}},
        {"a member named again later in the listing",
         {":carol!u@h JOIN :#c", ":irc.test 353 me = #c :@me +alice bob +carol",
          ":irc.test 353 me = #c :CAROL", ":irc.test 366 me #c :End"},
         {"@me", "+alice", "bob", "CAROL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feed(names);
        feed(":irc.test 366 me #c :End");
        for (const std::string& line : c.lines) feed(line);
        std::vector<std::string> got = captions("#c");
        std::vector<std::string> want = c.want;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
        feed(":irc.test 366 me #c :End");  // the next case starts a fresh listing
    }
}

TEST_F(Hostile, BanRepliesFillTheListOnlyWhileOurListingIsOpen) {
    joinAsMe({"#c"});
    ChannelState& state = channel("#c")->state;
    ChannelCommands commands(sock, state);
    const std::string ban = ":irc.test 367 me #c *!*@bad alice 47100";
    const std::string end = ":irc.test 368 me #c :End of channel ban list";

    for (int i = 0; i < 500; ++i) feed(ban);
    feed(end);
    EXPECT_TRUE(state.bans().empty());
    EXPECT_EQ(window("#c")->banListChanges, 0);

    state.clearBans();
    commands.requestBanList();
    EXPECT_EQ(sent(), "MODE #c +b\r\n");
    feed(ban);
    feed(":irc.test 367 me #c *!*@worse bob 47100");
    EXPECT_TRUE(state.banListArriving());
    feed(end);
    EXPECT_FALSE(state.banListArriving());
    ASSERT_EQ(state.bans().size(), 2u);
    EXPECT_EQ(state.bans()[1].mask, "*!*@worse");

    // After the end: nothing more, and a second end changes nothing.
    feed(ban);
    feed(end);
    EXPECT_EQ(state.bans().size(), 2u);

    // A listing that never ends still stays bounded.
    state.clearBans();
    commands.requestBanList();
    for (size_t i = 0; i < ChannelState::kMaxBans + 100; ++i) feed(ban);
    EXPECT_EQ(state.bans().size(), ChannelState::kMaxBans);
}

// The box waits for nobody: the lines after it are handled at once, a second one while it is
// open is a note in the status log, and once it is closed the next one is a box again.
TEST_F(Hostile, ThePingPongBoxNeverHoldsUpTheReading) {
    joinAsMe({"#c"});
    const size_t statusBefore = statusLines().size();
    for (int i = 0; i < 200; ++i) feed("PX " + std::to_string(i));
    feed("PING :still.there");
    EXPECT_EQ(sent(), "PONG :still.there\r\n");
    EXPECT_TRUE(prompter.messages.empty());
    ASSERT_EQ(prompter.notices.size(), 1u);
    EXPECT_EQ(prompter.notices[0].text, "Critical Error! (Ping Pong area)");
    EXPECT_EQ(prompter.notices[0].caption, k("오류"));
    const std::vector<std::string> status = statusLines();
    const auto notes = std::count(status.begin() + std::ptrdiff_t(statusBefore), status.end(),
                                  "Critical Error! (Ping Pong area)");
    EXPECT_EQ(notes, 199);

    prompter.closeNotices();
    feed("PONG :x");
    EXPECT_EQ(prompter.notices.size(), 2u);
}


// Own JOINs beyond the windows the program opens: the channel is joined and listed all the
// same, its lines find no window, the status window says so once per connection, and a part
// takes its row away.
TEST(HostileJoins, WindowsStopAtTheServersLimitOrTheCeiling) {
    constexpr int kCeiling = int(ServerHandlers::kMaxChannelWindows);
    struct Case {
        const char* features;  // the 005 tokens, "" for none
        std::vector<std::pair<char, int>> joins;  // prefix, how many
        int windows;
    };
    const Case cases[] = {
        {"", {{'#', kCeiling + 40}}, kCeiling},
        {"CHANLIMIT=#:10", {{'#', 25}}, 10},
        {"CHANLIMIT=#:10,&:3", {{'#', 12}, {'&', 5}}, 13},
        {"CHANLIMIT=#&:4", {{'#', 3}, {'&', 3}}, 4},
        {"CHANLIMIT=#:", {{'#', 30}}, 30},  // no number: no limit
        {"CHANLIMIT=#:0", {{'#', 30}}, 30},  // none at all cannot be meant
        {"CHANLIMIT=#:100000", {{'#', kCeiling + 5}}, kCeiling},
        {"MAXCHANNELS=2", {{'#', 5}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.features);
        MainSockHarness h;
        h.feed(":irc.test 001 me :Welcome");
        if (*c.features) h.feed(std::string(":irc.test 005 me ") + c.features + " :are supported");
        h.sent();
        int joined = 0;
        for (const auto& [prefix, count] : c.joins)
            for (int i = 0; i < count; ++i, ++joined)
                h.feed(":me!u@h JOIN :" + std::string(1, prefix) + "c" + std::to_string(i));
        EXPECT_EQ(h.sock.Windows().size(), size_t(c.windows));
        EXPECT_EQ(h.joinedChannels.count(), joined);
        const std::vector<std::string> status = h.statusLines();
        const auto notes = std::count_if(status.begin(), status.end(), [](const std::string& s) {
            return s.find(cp949::fromUtf8("개에 이르러")) != std::string::npos;
        });
        EXPECT_EQ(notes, c.windows < joined ? 1 : 0) << h.statusText();
        // The first windows open shown, the rest hidden, which the status window says once.
        const int shownAtMost = int(ServerHandlers::kMaxShownChannelWindows);
        int shown = 0;
        h.sock.Windows().forEach([&shown](const Channel& channel) {
            shown += static_cast<const FakeChannelView*>(channel.view.get())->shownOnJoin ? 1 : 0;
        });
        EXPECT_EQ(shown, std::min(c.windows, shownAtMost));
        const auto hiddenNotes = std::count_if(status.begin(), status.end(), [](const std::string& s) {
            return s.find(cp949::fromUtf8("개를 넘어")) != std::string::npos;
        });
        EXPECT_EQ(hiddenNotes, c.windows > shownAtMost ? 1 : 0);
        // Only a channel with a window asks for its modes.
        const std::string sent = h.sent();
        EXPECT_EQ(size_t(std::count(sent.begin(), sent.end(), '\n')), size_t(c.windows));
    }

    // A windowless channel: its lines go nowhere, a part takes its row away, and a window
    // that closes makes room for the next join.
    MainSockHarness h;
    h.feed(":irc.test 001 me :Welcome");
    h.feed(":irc.test 005 me CHANLIMIT=#:1 :are supported");
    h.feed(":me!u@h JOIN :#open");
    h.feed(":me!u@h JOIN :#shut");
    ASSERT_EQ(h.joinedChannels.count(), 2);
    h.feed(":bob!u@h PRIVMSG #shut :hello");
    h.feed(":bob!u@h JOIN #shut");
    EXPECT_EQ(h.channel("#shut"), nullptr);
    h.feed(":me!u@h PART #shut");
    EXPECT_EQ(h.joinedChannels.count(), 1);
    h.feed(":me!u@h PART #open");
    h.feed(":me!u@h JOIN :#next");
    EXPECT_NE(h.channel("#next"), nullptr);
}

}  // namespace
}  // namespace quib::test
