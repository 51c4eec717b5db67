// Typed text cut into messages that a server relays whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/channel/OutgoingMessage.h"
#include "core/platform/Cp949.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

using test::k;

// room is a byte count, and each piece must fit in it.
struct SplitCase {
    const char* what;
    std::string text;
    size_t room;
    std::vector<std::string> pieces;
};

TEST(OutgoingMessage, SplitsAtSpacesNearTheEndAndNeverInsideACharacterOrCode) {
    // A cut goes back to a space when one lies close enough before the limit, and that space is
    // dropped. In "ab cdefghijklmn" the space is too far back, so the cut falls after 10 bytes. A
    // Korean syllable is two bytes, so a room of 5 holds two. A colour code that a cut would split
    // moves whole into the next piece, but "^C4x" fits in 8 bytes and stays.
    const std::vector<SplitCase> cases = {
        {"fits", "short", 10, {"short"}},
        {"exactly the room", "0123456789", 10, {"0123456789"}},
        {"empty", "", 10, {}},
        {"space near the end", "aaaa bbbb cccc", 10, {"aaaa bbbb", "cccc"}},
        {"space right at the cut", "aaaaaaaaaa bb", 10, {"aaaaaaaaaa", "bb"}},
        {"no space", "abcdefghijklmnop", 10, {"abcdefghij", "klmnop"}},
        {"space too far back", "ab cdefghijklmn", 10, {"ab cdefghi", "jklmn"}},
        {"Korean on character boundaries", k("가나다라마바"), 5, {k("가나"), k("다라"), k("마바")}},
        {"Korean with spaces", k("가나 다라 마바 사아"), 9, {k("가나 다라"), k("마바 사아")}},
        {"ASCII then Korean across the cut", "abcd" + k("가나다"), 5, {"abcd", k("가나"), k("다")}},
        {"colour code kept whole",
         test::ircCodes("abcdefg^C12,4xyz"),
         10,
         {"abcdefg", test::ircCodes("^C12,4xyz")}},
        {"colour code already complete",
         test::ircCodes("abcde^C4xyzuvw"),
         8,
         {test::ircCodes("abcde^C4x"), "yzuvw"}},
        {"many pieces",
         std::string(25, 'x'),
         10,
         {std::string(10, 'x'), std::string(10, 'x'), std::string(5, 'x')}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(OutgoingMessage::split(c.text, c.room), c.pieces) << c.what;
}

TEST(OutgoingMessage, LongKoreanTextKeepsEveryCharacter) {
    // 300 syllables with a space after every seventh: the paste that once went out as one line
    // of over 600 bytes.
    std::string text;
    const char* syllables[] = {"가", "나", "다", "똠", "뷁", "한", "글"};
    for (int i = 0; i < 300; ++i) {
        text += k(syllables[i % 7]);
        if (i % 7 == 6) text += ' ';
    }
    // The room for a plain message from "me" to "#c".
    const size_t room = OutgoingMessage::room("me", "#c", 0);
    const auto pieces = OutgoingMessage::split(text, room);
    ASSERT_GE(pieces.size(), 2u);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_LE(piece.size(), room);
        // No replacement character after decoding means no piece ends inside a two-byte character.
        EXPECT_FALSE(cp949::toUnicode(piece).contains(QChar::ReplacementCharacter)) << piece;
        // Joining with one space gives back the text only if every cut fell on a space and removed
        // exactly that space.
        if (!joined.empty()) joined += ' ';
        joined += piece;
    }
    EXPECT_EQ(joined, text);  // every cut was at a space
}

TEST(OutgoingMessage, RoomLeavesSpaceForWhatTheServerPutsInFront) {
    const std::string nick = "nick";
    const std::string target = "#channel";
    const size_t wrapper = 9;  // "\x01ACTION " and "\x01"
    const size_t room = OutgoingMessage::room(nick, target, wrapper);
    // The longest relayed line with that much text.
    const std::string relayed = ":" + nick + "!" + std::string(12, 'u') + "@" +
                                std::string(63, 'h') + " PRIVMSG " + target + " :" +
                                std::string(wrapper, 'w') + std::string(room, 't') + "\r\n";
    // Text of exactly the room fills the relayed line to kRelayedLineLimit.
    EXPECT_EQ(relayed.size(), OutgoingMessage::kRelayedLineLimit);
    // A target that leaves no room still carries text.
    EXPECT_EQ(OutgoingMessage::room(nick, std::string(600, '#'), 0), OutgoingMessage::kMinimumRoom);
}

}  // namespace
}  // namespace quib
