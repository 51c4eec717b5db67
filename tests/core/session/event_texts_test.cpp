// What the user reads of an event: typed parts in, the display line's bytes out.
#include <gtest/gtest.h>

#include <string>

#include "core/channel/DisplayEncoding.h"
#include "core/platform/Cp949.h"
#include "core/session/EventTexts.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

using test::k;

TEST(EventTexts, EveryEventReadsAsItAlwaysDid) {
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
    const Case cases[] = {
        {eventText::ownNickChange("a", bob),
         green + k("*** 당신의 닉네임이 a 에서 밥 (으)로 변경되었습니다. ***\r\n")},
        {eventText::nickChange("a", "b"), green + k("*** a 님이 b (으)로 닉네임을 변경하셨습니다. ***\r\n")},
        {eventText::ownJoin("#c"), green + k("*** #c 채널에서 대화를시작합니다. ***\r\n")},
        {eventText::join(bob), green + k("*** 밥 님이 입장하셨습니다. ***\r\n")},
        {eventText::part("a", "bye"), green + k("*** a 님이 퇴장하셨습니다. (bye) ***\r\n")},
        {eventText::part("a", std::nullopt), green + k("*** a 님이 퇴장하셨습니다. ***\r\n")},
        {eventText::quit("a", "gone"), navy + k("*** a 님이 서버에서 접속을 끊으셨습니다. (gone) ***\r\n")},
        {eventText::quit("a", ""), navy + k("*** a 님이 서버에서 접속을 끊으셨습니다. ***\r\n")},
        {eventText::modeChange("a", "+o b"), green + k("*** a 님이 +o b (을)를 설정하셨습니다. ***\r\n")},
        {eventText::topicChange("a", k("주제")), green + k("*** a 님이 방제를 '주제' 로 설정하셨습니다.\r\n")},
        {eventText::topicSetAt("T", "a"), green + k("*** T에 a 님에 의해 방제가 설정되었습니다.\r\n")},
        {eventText::ownKick("a", "x"), green + k("*** a 님이 당신을 강제로 퇴장시키셨습니다.(x) ***\r\n")},
        {eventText::ownKick("a", std::nullopt), green + k("*** a 님이 당신을 강제로 퇴장시키셨습니다. ***\r\n")},
        {eventText::kick("a", "b", ""), green + k("*** a 님이 b 님을 강제로 퇴장시키셨습니다.() ***\r\n")},
        {eventText::kick("a", "b", std::nullopt), green + k("*** a 님이 b 님을 강제로 퇴장시키셨습니다. ***\r\n")},
        {eventText::connectionLost("x"), navy + k("*** 서버와의 접속이 끊어졌습니다 (x)\r\n")},
        {eventText::action("a", "waves"), purple + "* a waves\r\n"},
        {eventText::channelNotice("a", std::string("hi\0there", 8)), "\x02-a-\x02 hi\r\n"},
        {eventText::ctcpRequest("a", "VERSION"), green + k("*** a 님의 CTCP VERSION 요청 (응답하지 않습니다)\r\n")},
        {eventText::typedError("bob: No such nick"), green + "*** bob: No such nick\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(EventTexts, AnOverlongLineIsCutOnACharacterAndStillEnds) {
    const std::string reason = std::string(1, 'x') + std::string(9000, '\xB0');
    for (const std::string& shown : {eventText::quit("a", reason), eventText::kick("a", "b", reason)}) {
        EXPECT_LE(shown.size(), IrcServer::kLineCapacity - 1);
        EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
        // No lead byte is left without its trail byte before the line end.
        EXPECT_EQ(cp949::prefixLength(shown, shown.size()), shown.size());
    }
    eventText::LineBuffer buffer;
    const std::string_view message = eventText::channelMessage(buffer, "a", std::string(9000, 'y'));
    EXPECT_EQ(message.size(), IrcServer::kLineCapacity - 1);
    EXPECT_EQ(message.substr(message.size() - 2), "\r\n");
}

TEST(EventTexts, AUtf8LineTooLongIsCutOnAUtf8Character) {
    // 한 in UTF-8, many times: the cut line stays whole UTF-8 and is shown as such.
    std::string reason;
    for (int i = 0; i < 3000; ++i) reason += "\xED\x95\x9C";
    const std::string shown = eventText::quit("a", reason);
    EXPECT_LE(shown.size(), IrcServer::kLineCapacity - 1);
    EXPECT_EQ(shown.substr(shown.size() - 2), "\r\n");
    EXPECT_TRUE(DisplayEncoding::showAsUtf8(shown));
}

}  // namespace
}  // namespace quib
