// Which arriving lines go to the desktop, how often, and as what text.
#include <gtest/gtest.h>

#include <QList>
#include <string>

#include "core/channel/NotificationPolicy.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

using test::ircCodes;
using test::k;
using Source = NotificationPolicy::Source;
using namespace std::chrono_literals;

// A default time point; only the offsets added to it in the steps matter.
const NotificationPolicy::Clock::time_point t0{};

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(NotificationPolicy, TheBodyIsTheLineAsPlainTextOfAtMost200Characters) {
    struct Case {
        const char* what;
        std::string line;
        QString body;
    };
    const QString a199 = repeated("a", 199);
    const QString ga = QStringLiteral("가");
    const QString smile = QStringLiteral("\U0001F600");
    // The limit counts code points, as toUcs4 below does. With 201 "a" the body becomes 199 plus
    // the ellipsis U+2026, 200 in all. A Korean syllable counts once, though CP949 gives it two
    // bytes. With 198 "a", a surrogate pair, then "bc", the body keeps 198 "a" and the pair whole
    // before the ellipsis. Colour codes, tab, bell and the trailing CRLF are all removed.
    const Case cases[] = {
        {"codes out", ircCodes("^B<bob>^B hi ^C4,1red^O ^Ubar^U ^Rrev^R\r\n"),
         "<bob> hi red bar rev"},
        {"action colour", ircCodes("^C6* bob waves at me\r\n"), "* bob waves at me"},
        {"CP949", ircCodes("^B<bob>^B ") + k("안녕 me 님") + "\r\n",
         QStringLiteral("<bob> 안녕 me 님")},
        {"UTF-8", ircCodes("^B<bob>^B 안녕 me\r\n"), QStringLiteral("<bob> 안녕 me")},
        {"controls",
         ircCodes("^B<bob>^B a\x1D"
                  "b\tc\x07\r\n"),
         "<bob> abc"},
        {"exactly 200", ircCodes("^C6* ") + std::string(198, 'a'), "* " + repeated("a", 198)},
        {"201 cut", std::string(201, 'a'), a199 + QChar(0x2026)},
        {"Korean cut by characters, not bytes", k(repeated(ga, 300).toStdString()),
         repeated(ga, 199) + QChar(0x2026)},
        {"a surrogate pair is one character that fits", a199.toStdString() + smile.toStdString(),
         a199 + smile},
        {"and is never split", repeated("a", 198).toStdString() + smile.toStdString() + "bc",
         repeated("a", 198) + smile + QChar(0x2026)},
        {"empty", "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString body = NotificationPolicy::plainText(c.line);
        EXPECT_EQ(body, c.body);
        // Every body, cut or not, stays within kBodyLimit code points.
        EXPECT_LE(body.toUcs4().size(), NotificationPolicy::kBodyLimit);
    }
}

// A notice comes for a line naming us in a channel, or for private talk, and only when its window
// is not in front. A private line that is not talk, such as an away note, gives none.
TEST(NotificationPolicy, MentionsInChannelsAndPrivateTalkInWindowsNotInFront) {
    struct Case {
        const char* what;
        Source source;
        std::string line;
        bool namesUs;
        bool talk;
        bool active;
        bool notified;
    };
    const Case cases[] = {
        {"mention", Source::Channel, ircCodes("^B<bob>^B hey me\r\n"), true, true, false, true},
        {"mention in front", Source::Channel, ircCodes("^B<bob>^B hey me\r\n"), true, true, true,
         false},
        {"channel talk", Source::Channel, ircCodes("^B<bob>^B hey\r\n"), false, true, false, false},
        {"private talk", Source::Private, ircCodes("^B<bob>^B psst\r\n"), false, true, false, true},
        {"private in front", Source::Private, ircCodes("^B<bob>^B psst\r\n"), false, true, true,
         false},
        {"away note", Source::Private, ircCodes("^C3*** bob away ***\r\n"), false, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NotificationPolicy policy;
        int window = 0;
        // Fields in order: window, source, title, line, namesUs, active, talk. The window is known
        // only by its address.
        const auto notice =
            policy.lineArrived({&window, c.source, k("#채널"), c.line, c.namesUs, c.active, c.talk},
                               t0);
        EXPECT_EQ(notice.has_value(), c.notified);
        // The tray's mark follows the same lines, whatever the desktop is told.
        EXPECT_EQ(policy.hasUnreadMention(), c.notified);
        if (notice) {
            EXPECT_EQ(notice->title, QStringLiteral("#채널"));
            // The notice body is exactly what plainText makes of the line.
            EXPECT_EQ(notice->body, NotificationPolicy::plainText(c.line));
        }
    }
}

// One notice per window per ten seconds, counted from the last one shown; the setting turns
// them off but not the tray's mark.
TEST(NotificationPolicy, OneNoticePerWindowPerTenSeconds) {
    struct Step {
        char window;  // 'a', 'b'; 'x': window a is gone
        std::chrono::milliseconds at;
        bool notified;
    };
    // Windows a and b each keep their own timer. Window a is notified at 0 ms, refused at 9999 ms,
    // and notified again at 10000 ms. Once windowGone forgets a, it is notified at 20002 ms,
    // though only 2 ms after its last notice.
    const Step steps[] = {
        {'a', 0ms, true},     {'a', 1ms, false},     {'b', 5000ms, true},  {'a', 9999ms, false},
        {'a', 10000ms, true}, {'b', 14999ms, false}, {'b', 15000ms, true}, {'a', 19000ms, false},
        {'a', 20000ms, true}, {'x', 20001ms, false}, {'a', 20002ms, true},
    };
    NotificationPolicy policy;
    int a = 0;
    int b = 0;
    const std::string line = ircCodes("^B<bob>^B me!\r\n");
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.window << " at " << step.at.count());
        if (step.window == 'x') {
            policy.windowGone(&a);
            continue;
        }
        const void* window = step.window == 'a' ? &a : &b;
        EXPECT_EQ(
            policy.lineArrived({window, Source::Channel, "#c", line, true, false, true}, t0 + step.at)
                .has_value(),
            step.notified);
    }

    NotificationPolicy off;
    off.setEnabled(false);
    EXPECT_FALSE(off.lineArrived({&a, Source::Private, "bob", line, false, false, true}, t0));
    EXPECT_TRUE(off.hasUnreadMention());
}

TEST(NotificationPolicy, TheMarkStaysUntilEveryWindowWithAMentionIsSeen) {
    NotificationPolicy policy;
    int a = 0;
    int b = 0;
    const std::string line = ircCodes("^B<bob>^B me!\r\n");
    // Window a gets a channel mention and b gets private talk, so both leave the mark set.
    policy.lineArrived({&a, Source::Channel, "#a", line, true, false, true}, t0);
    policy.lineArrived({&b, Source::Private, "bob", line, false, false, true}, t0);
    // Seeing one window clears only its own share of the mark.
    policy.windowSeen(&a);
    EXPECT_TRUE(policy.hasUnreadMention());
    policy.windowSeen(&b);
    EXPECT_FALSE(policy.hasUnreadMention());
    policy.lineArrived({&a, Source::Channel, "#a", line, true, false, true}, t0 + 1s);
    // Closing a window clears its unread mention just as seeing it does.
    policy.windowGone(&a);
    EXPECT_FALSE(policy.hasUnreadMention());
}

}  // namespace
}  // namespace quib
