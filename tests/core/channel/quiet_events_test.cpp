// Which joins, parts, quits and nick changes a channel shows, and how a netsplit folds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/channel/QuietEvents.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

using K = MessageKind;
using Mode = QuietEvents::Mode;
using Verdict = QuietEvents::Verdict;

// Builds a channel event addressed to "#c" with toChannel set. As the steps below use it, text
// carries the spoken, quit or mode text, and subject carries the new nick of a Nick event or the
// kicked nick of a Kick.
ChatMessage event(K kind, std::string_view nick, std::string_view text = {},
                  std::string_view subject = {}) {
    ChatMessage m;
    m.kind = kind;
    m.nick = nick;
    m.text = text;
    m.subject = subject;
    m.target = "#c";
    m.toChannel = true;
    return m;
}

// Each step runs through three QuietEvents objects, one per mode, so each keeps its own memory of
// who spoke. Under RecentSpeakers the talker's part, rejoin and nick change are shown, and the
// quit under the new nick "speaker" is shown too. At 311 seconds, 301 after the talk at 10, the
// talker's join is hidden again.
TEST(QuietEvents, RecentSpeakersKeepTheirEventsAndTheRestAreSpared) {
    const NameRules rules;
    struct Step {
        const char* what;
        QuietEvents::Seconds at;
        ChatMessage message;
        Verdict recent;  // with Mode::RecentSpeakers
    };
    // Times are seconds and rise from step to step, since each object judges recency from the
    // times it was given before.
    const Step steps[] = {
        {"a stranger joins", 0, event(K::Join, "stranger"), Verdict::Hide},
        {"talk is always shown", 10, event(K::Message, "talker", "hi"), Verdict::Show},
        {"the talker's part", 20, event(K::Part, "talker"), Verdict::Show},
        {"and rejoin", 30, event(K::Join, "talker"), Verdict::Show},
        {"a nick change follows the talk", 40, event(K::Nick, "talker", {}, "speaker"),
         Verdict::Show},
        {"under the new nick", 50, event(K::Quit, "speaker", "bye"), Verdict::Show},
        {"five minutes later", 10 + 5 * 60 + 1, event(K::Join, "talker"), Verdict::Hide},
        {"a stranger's quit", 400, event(K::Quit, "stranger", "bye"), Verdict::Hide},
        {"kicks are always shown", 410, event(K::Kick, "op", "out", "stranger"), Verdict::Show},
        {"and modes", 420, event(K::Mode, "op", "+o x"), Verdict::Show},
    };
    QuietEvents recent, all, none;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(recent.take(step.message, Mode::RecentSpeakers, rules, step.at), step.recent);
        EXPECT_EQ(all.take(step.message, Mode::All, rules, step.at), Verdict::Show);
        // Under Mode::None every event hides except talk, kicks and modes; under Mode::All
        // everything shows.
        const bool event = !step.message.isTalk() && step.message.kind != K::Kick &&
                           step.message.kind != K::Mode;
        EXPECT_EQ(none.take(step.message, Mode::None, rules, step.at),
                  event ? Verdict::Hide : Verdict::Show);
    }
    // Our own events are never spared.
    ChatMessage ownJoin = event(K::Join, "me");
    // The own flag wins over the mode: even Mode::None shows our own join.
    ownJoin.own = true;
    EXPECT_EQ(none.take(ownJoin, Mode::None, rules, 500), Verdict::Show);
}

// splitServers accepts only two different names that both look like server names, as the cases
// show. A leading word, a single name, three names, masked names like "*.net", a name starting
// with a dot, and the empty string all give no value.
TEST(QuietEvents, ANetsplitIsTwoServerNames) {
    struct Case {
        const char* message;
        bool split;
    };
    const Case cases[] = {
        {"hub.example.net leaf.example.net", true},
        {"irc.a.org irc-2.b.org", true},
        {"hub.example.net hub.example.net", false},  // the same server twice
        {"Quit: hub.example.net leaf.example.net", false},
        {"going home", false},
        {"a.net", false},
        {"a.net b.net c.net", false},
        {"*.net *.split", false},  // servers that hide their names
        {".a.net b.net", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuietEvents::splitServers(c.message).has_value(), c.split) << c.message;
}

// The quits of one split fold into one line after the last of them, the rejoins of the same
// nicks into another; an ordinary quit meanwhile is judged on its own.
TEST(QuietEvents, ASplitAndItsRejoinFoldIntoOneLineEach) {
    const NameRules rules;
    QuietEvents quiet;
    const std::vector<std::string> nicks = {"a", "b", "c"};
    for (const std::string& nick : nicks)
        EXPECT_EQ(quiet.take(event(K::Quit, nick, "hub.net leaf.net"), Mode::All, rules, 100),
                  Verdict::Fold);
    // d's quit text is not a split, so it is judged alone and Mode::All shows it while the fold
    // stays open.
    EXPECT_EQ(quiet.take(event(K::Quit, "d", "bye"), Mode::All, rules, 100), Verdict::Show);
    // The fold is not due in the same second as its last quit, but it is due one second later, at
    // 101.
    EXPECT_TRUE(quiet.takeDueFolds(100).empty());  // not quiet for long enough yet
    const std::vector<QuietEvents::Fold> split = quiet.takeDueFolds(101);
    ASSERT_EQ(split.size(), 1u);
    EXPECT_EQ(split[0].count, 3);
    EXPECT_FALSE(split[0].rejoin);
    EXPECT_EQ(QuietEvents::foldLine(split[0]),
              "\x03"
              "3" +
                  test::k("넷스플릿: hub.net ↔ leaf.net, 3명") + "\r\n");

    // "A" folds against the quit of "a", so nicks are matched under the server's case rules. "e"
    // never quit and is shown. A second join by "a" is shown because its nick was already folded
    // once.
    EXPECT_EQ(quiet.take(event(K::Join, "A"), Mode::All, rules, 200), Verdict::Fold);
    EXPECT_EQ(quiet.take(event(K::Join, "b"), Mode::All, rules, 200), Verdict::Fold);
    EXPECT_EQ(quiet.take(event(K::Join, "e"), Mode::All, rules, 200), Verdict::Show);
    EXPECT_EQ(quiet.take(event(K::Join, "a"), Mode::All, rules, 200), Verdict::Show);  // again
    // The rejoin fold comes out at time 0, earlier than the joins at 200, so the second argument
    // forces open folds out whatever the time.
    const std::vector<QuietEvents::Fold> rejoin = quiet.takeDueFolds(0, true);
    ASSERT_EQ(rejoin.size(), 1u);
    EXPECT_EQ(rejoin[0].count, 2);
    EXPECT_TRUE(rejoin[0].rejoin);
    EXPECT_EQ(QuietEvents::foldLine(rejoin[0]),
              "\x03"
              "3" +
                  test::k("넷스플릿 복구: hub.net ↔ leaf.net, 2명") + "\r\n");
    // Long after, c's join is an ordinary one.
    EXPECT_EQ(quiet.take(event(K::Join, "c"), Mode::All, rules, 100 + 31 * 60), Verdict::Show);
    EXPECT_FALSE(quiet.foldsOpen());
}

}  // namespace
}  // namespace quib
