// A MODE line's letters and arguments as the list of changes the channel takes, paired by the
// server's word on which letters take an argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/irc/ModeChanges.h"
#include "core/irc/ServerFeatures.h"

namespace quib {
namespace {

using Kind = ModeChange::Kind;

// Cuts on single spaces, so two spaces in a row give an empty word between them; empty text gives
// no words at all, which the "+l" case relies on to have no argument.
std::vector<std::string_view> split(std::string_view text) {
    std::vector<std::string_view> words;
    while (!text.empty()) {
        const size_t space = text.find(' ');
        words.push_back(text.substr(0, space));
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return words;
}

TEST(ModeChanges, LettersArePairedWithTheirArgumentsInOrder) {
    // A default ServerFeatures stands for a server that sent neither PREFIX nor CHANMODES; the
    // "plain" cases show it still pairs o and v, k and l, and flags such as t, n and m.
    ServerFeatures plain;
    ServerFeatures wide;  // half-ops, owners, a type-B mode of its own and no "s" flag
    // PREFIX pairs the letters with the signs in order, q with ~ through v with +; CHANMODES gives
    // four groups: list modes, modes with an argument both ways, modes with one only when set, and
    // flags.
    ASSERT_TRUE(wide.applyToken("PREFIX=(qaohv)~&@%+"));
    wide.applyToken("CHANMODES=beI,kL,lf,imnpstR");
    // The features to pair against, the letters word, the remaining words as arguments, and the
    // changes expected in order.
    struct Case {
        const char* what;
        const ServerFeatures& features;
        const char* letters;
        const char* arguments;
        std::vector<ModeChange> want;
    };
    // Worked through "+kl-lk" with "pw 10 *": +k takes "pw", +l takes "10", -l takes nothing, and
    // -k takes "*", since a key needs its argument both ways and a limit only when set.
    const Case cases[] = {
        {"statuses", plain, "+ov-v", "bob carol dave",
         {{true, 'o', Kind::Member, "bob"},
          {true, 'v', Kind::Member, "carol"},
          {false, 'v', Kind::Member, "dave"}}},
        {"flags take no argument", plain, "+tn-m+o", "bob",
         {{true, 't', Kind::Flag, {}},
          {true, 'n', Kind::Flag, {}},
          {false, 'm', Kind::Flag, {}},
          {true, 'o', Kind::Member, "bob"}}},
        {"a key both ways, a limit only when set", plain, "+kl-lk", "pw 10 *",
         {{true, 'k', Kind::Key, "pw"},
          {true, 'l', Kind::Limit, "10"},
          {false, 'l', Kind::Limit, {}},
          {false, 'k', Kind::Key, "*"}}},
        {"a limit without any argument is taken off", plain, "+l", "", {{false, 'l', Kind::Limit, {}}}},
        {"bans take a mask and change no flag", wide, "+b-e+i", "*!*@spam *!*@ok",
         {{true, 'b', Kind::List, "*!*@spam"},
          {false, 'e', Kind::List, "*!*@ok"},
          {true, 'i', Kind::Flag, {}}}},
        {"the server's own statuses", wide, "+qh-a", "boss helper former",
         {{true, 'q', Kind::Member, "boss"},
          {true, 'h', Kind::Member, "helper"},
          {false, 'a', Kind::Member, "former"}}},
        {"its own modes with arguments", wide, "+Lf-f+R", "#overflow 5:10",
         {{true, 'L', Kind::Setting, "#overflow"}, {true, 'f', Kind::Setting, "5:10"}}},
        {"too few arguments leave the rest empty", plain, "+oo", "bob",
         {{true, 'o', Kind::Member, "bob"}, {true, 'o', Kind::Member, {}}}},
        {"unknown letters change nothing", plain, "+xyz", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The letters are passed apart from the split arguments, so the same pairing serves any
        // MODE line.
        EXPECT_EQ(ModeChanges::of(c.letters, split(c.arguments), c.features), c.want);
    }
}

TEST(ModeChanges, AHostileLineMakesABoundedList) {
    const ServerFeatures features;
    // Five hundred "o" letters each want an argument, five hundred "t" letters are flags, and six
    // hundred arguments are given: more than either cap.
    const std::string letters = "+" + std::string(500, 'o') + std::string(500, 't');
    std::vector<std::string_view> arguments(600, "x");
    const std::vector<ModeChange> changes = ModeChanges::of(letters, arguments, features);
    // The list stops at kMaxArguments changes that take an argument plus kMaxFlags flag changes,
    // so its length stays bounded whatever the line holds.
    EXPECT_EQ(changes.size(), ModeChanges::kMaxArguments + ModeChanges::kMaxFlags);
}

}  // namespace
}  // namespace quib
