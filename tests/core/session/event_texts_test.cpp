// What the user reads of an event: typed parts in, the display line's bytes out.
#include <gtest/gtest.h>

#include <string>

#include "core/channel/DisplayEncoding.h"
#include "core/irc/ChatMessage.h"
#include "core/platform/Cp949.h"
#include "core/session/EventTexts.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

using test::k;

TEST(EventTexts, EveryEventReadsAsItAlwaysDid) {
    const EventTexts texts;
    // The literal is split in two because "\x033" would be read as a single hex escape that takes
    // the digit with it; the two halves concatenate into the control byte followed by the colour
    // digit.
    const std::string green = "\x03"
                              "3";
    const std::string navy = "\x03"
                             "2";
    const std::string purple = "\x03"
                               "6";
    const std::string bob = k("밥");
    struct Case {
        std::string got;
        std::string want;
    };
    // Absent and empty reasons differ by event: a part or own kick with std::nullopt drops the
    // parenthesised reason, kick with "" still prints "()", and quit with "" prints no parentheses
    // at all.
    const Case cases[] = {
        {texts.ownNickChange("a", bob),
         green + k("*** 당신의 닉네임이 a 에서 밥 (으)로 변경되었습니다. ***\r\n")},
        {texts.nickChange("a", "b"), green + k("*** a 님이 b (으)로 닉네임을 변경하셨습니다. ***\r\n")},
        {texts.ownJoin("#c"), green + k("*** #c 채널에서 대화를시작합니다. ***\r\n")},
        {texts.join(bob), green + k("*** 밥 님이 입장하셨습니다. ***\r\n")},
        {texts.part("a", "bye"), green + k("*** a 님이 퇴장하셨습니다. (bye) ***\r\n")},
        {texts.part("a", std::nullopt), green + k("*** a 님이 퇴장하셨습니다. ***\r\n")},
        {texts.quit("a", "gone"), navy + k("*** a 님이 서버에서 접속을 끊으셨습니다. (gone) ***\r\n")},
        {texts.quit("a", ""), navy + k("*** a 님이 서버에서 접속을 끊으셨습니다. ***\r\n")},
        {texts.modeChange("a", "+o b"), green + k("*** a 님이 +o b (을)를 설정하셨습니다. ***\r\n")},
        {texts.topicChange("a", k("주제")), green + k("*** a 님이 방제를 '주제' 로 설정하셨습니다.\r\n")},
        {texts.topicSetAt("T", "a"), green + k("*** T에 a 님에 의해 방제가 설정되었습니다.\r\n")},
        {texts.ownKick("a", "x"), green + k("*** a 님이 당신을 강제로 퇴장시키셨습니다.(x) ***\r\n")},
        {texts.ownKick("a", std::nullopt), green + k("*** a 님이 당신을 강제로 퇴장시키셨습니다. ***\r\n")},
        {texts.kick("a", "b", ""), green + k("*** a 님이 b 님을 강제로 퇴장시키셨습니다.() ***\r\n")},
        {texts.kick("a", "b", std::nullopt), green + k("*** a 님이 b 님을 강제로 퇴장시키셨습니다. ***\r\n")},
        {texts.connectionLost("x"), navy + k("*** 서버와의 접속이 끊어졌습니다 (x)\r\n")},
        {texts.action("a", "waves"), purple + "* a waves\r\n"},
        {texts.channelNotice("a", std::string("hi\0there", 8)), "\x02-a-\x02 hi\r\n"},
        {texts.ctcpRequest("a", "VERSION"), green + k("*** a 님의 CTCP VERSION 요청 (응답하지 않습니다)\r\n")},
        {texts.typedError("bob: No such nick"), green + "*** bob: No such nick\r\n"},
    };
    // Each case is compared as raw bytes, so colour codes, spacing and the closing CR LF must all
    // match exactly.
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// Each event text has to fit inside one server line even when its reason is far too long, and it
// must be cut where no multibyte character is split.
TEST(EventTexts, AnOverlongLineIsCutOnACharacterAndStillEnds) {
    const EventTexts texts;
    // The reason is one ASCII byte followed by 9000 identical high bytes, well past the line
    // capacity, so the text has to be cut.
    const std::string reason = std::string(1, 'x') + std::string(9000, '\xB0');
    for (const std::string& shown : {texts.quit("a", reason), texts.kick("a", "b", reason)}) {
        // Fitting in kLineCapacity - 1 bytes still leaves the closing CR LF inside the text, as
        // the next check shows.
        EXPECT_LE(shown.size(), IrcServer::kLineCapacity - 1);
        EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
        // No lead byte is left without its trail byte before the line end.
        EXPECT_EQ(cp949::prefixLength(shown, shown.size()), shown.size());
    }
    eventText::LineBuffer buffer;
    // The text is written into a caller-supplied LineBuffer and returned as a string_view.
    const std::string_view message = texts.channelMessage(buffer, "a", std::string(9000, 'y'));
    // The 9000 single-byte 'y' characters never force an earlier cut, so the message fills the
    // capacity exactly, which is why this check is EXPECT_EQ and not LE.
    EXPECT_EQ(message.size(), IrcServer::kLineCapacity - 1);
    EXPECT_EQ(message.substr(message.size() - 2), "\r\n");
}

TEST(EventTexts, AUtf8LineTooLongIsCutOnAUtf8Character) {
    const EventTexts texts;
    // 한 in UTF-8, many times: the cut line stays whole UTF-8 and is shown as such.
    std::string reason;
    // 3000 three-byte sequences make 9000 bytes, past the capacity, so the cut must land on a
    // character boundary.
    for (int i = 0; i < 3000; ++i) reason += "\xED\x95\x9C";
    const std::string shown = texts.quit("a", reason);
    EXPECT_LE(shown.size(), IrcServer::kLineCapacity - 1);
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
    // If the cut split a sequence, the line would no longer read as UTF-8.
    EXPECT_TRUE(DisplayEncoding::showAsUtf8(shown));
}

// Each kind of message reads as the text made for it, in the window it goes to; our Korean
// words follow the server's encoding as a value of the texts, not of the thread.
TEST(EventTexts, AMessageIsShownByItsKind) {
    using K = MessageKind;
    // The same texts object renders every case below; utf8 is used only for the final join check.
    const EventTexts cp949;
    const EventTexts utf8(true);
    // By default the helper targets "#c" and sends to the channel; passing false for toChannel
    // selects the private variant.
    auto message = [](K kind, const char* nick, const char* text = "", bool toChannel = true) {
        ChatMessage m;
        m.kind = kind;
        m.nick = nick;
        m.text = text;
        m.target = "#c";
        m.toChannel = toChannel;
        return m;
    };
    // Setting own switches the event to its own-variant text, for join, kick and nick alike.
    ChatMessage ownJoin = message(K::Join, "me");
    ownJoin.own = true;
    ChatMessage kick = message(K::Kick, "op", "spam");
    kick.subject = "bob";
    kick.hasReason = true;
    ChatMessage ownKick = kick;
    ownKick.own = true;
    ChatMessage nick = message(K::Nick, "bob");
    nick.subject = "robert";
    ChatMessage ownNick = nick;
    ownNick.own = true;
    ChatMessage part = message(K::Part, "bob", "");
    // hasReason with empty text must render as part("bob", ""), unlike the reasonless part further
    // down that renders with std::nullopt.
    part.hasReason = true;  // given, and empty
    struct Case {
        ChatMessage message;
        std::string want;
    };
    // A channel message and a private message both use privateMessage, while actions and notices
    // pick channel or private text; a Note yields an empty string.
    const Case cases[] = {
        {message(K::Message, "bob", "hi"), cp949.privateMessage("bob", "hi")},
        {message(K::Message, "bob", "hi", false), cp949.privateMessage("bob", "hi")},
        {message(K::Action, "bob", "waves"), cp949.action("bob", "waves")},
        {message(K::Action, "bob", "waves", false), cp949.privateAction("bob", "waves")},
        {message(K::Notice, "bob", "psst"), cp949.channelNotice("bob", "psst")},
        {message(K::Notice, "bob", "psst", false), cp949.privateNotice("bob", "psst")},
        {ownJoin, cp949.ownJoin("#c")},
        {message(K::Join, "bob"), cp949.join("bob")},
        {part, cp949.part("bob", "")},
        {message(K::Part, "bob"), cp949.part("bob", std::nullopt)},
        {message(K::Quit, "bob", "gone"), cp949.quit("bob", "gone")},
        {kick, cp949.kick("op", "bob", "spam")},
        {ownKick, cp949.ownKick("op", "spam")},
        {nick, cp949.nickChange("bob", "robert")},
        {ownNick, cp949.ownNickChange("bob", "robert")},
        {message(K::Mode, "op", "+o bob"), cp949.modeChange("op", "+o bob")},
        {message(K::Topic, "op", "news"), cp949.topicChange("op", "news")},
        {message(K::Away, "bob", "lunch", false), cp949.awayNow("bob", "lunch")},
        {message(K::Back, "bob", "", false), cp949.backNow("bob")},
        {message(K::Note, "bob", "anything"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.message.kind));
        // A fresh buffer for each case keeps one case's output from leaking into the next.
        EventTexts::LineBuffer buffer;
        EXPECT_EQ(cp949.display(c.message, buffer), c.want);
    }
    ChatMessage join = message(K::Join, "bob");
    join.utf8 = true;
    EventTexts::LineBuffer buffer;
    // The utf8 texts produce Korean words in UTF-8.
    EXPECT_EQ(utf8.display(join, buffer), "\x03" "3*** bob 님이 입장하셨습니다. ***\r\n");
    // The cp949 texts give exactly join("bob") even though the message is flagged utf8, so the
    // encoding comes from the texts object, not the message.
    EXPECT_EQ(cp949.display(join, buffer), cp949.join("bob"));
}

}  // namespace
}  // namespace quib
