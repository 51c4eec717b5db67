#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/irc/AttributeWalk.h"
#include "core/platform/Cp949.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

constexpr Rgb kWhite = 0xFFFFFFFF;
constexpr Rgb kBlack = 0xFF000000;
constexpr Rgb kNavy = 0xFF00007F;
constexpr Rgb kGreen = 0xFF009300;
constexpr Rgb kRed = 0xFFFF0000;
constexpr Rgb kBrown = 0xFF7F0000;
constexpr Rgb kLightBlue = 0xFF0000FC;
// The pane's own colours, which the view takes from the palette.
constexpr Rgb kText = kDefaultForeground;
constexpr Rgb kPaper = kDefaultBackground;

// One styled stretch of the visible text.
struct Piece {
    std::string text;
    Rgb foreground;
    Rgb background;
    bool bold = false;
    bool underline = false;
    bool operator==(const Piece&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Piece& p) {
    return os << '"' << p.text << "\" fg=" << std::hex << p.foreground << " bg=" << p.background
              << std::dec << (p.bold ? " bold" : "") << (p.underline ? " underline" : "");
}

struct WalkCase {
    std::string line;  // attribute bytes written as ^B, ^C, ...
    std::vector<Piece> expected;
};

std::vector<Piece> walk(const std::string& line) {
    std::string visible;
    std::vector<StyleRun> runs;
    walkAttributes(line, visible, runs);
    std::vector<Piece> pieces;
    size_t covered = 0;
    for (const StyleRun& r : runs) {
        EXPECT_EQ(size_t(r.start), covered) << "runs must cover the text in order";
        covered = size_t(r.start + r.length);
        pieces.push_back(Piece{visible.substr(size_t(r.start), size_t(r.length)), r.foreground,
                               r.background, r.bold, r.underline});
    }
    EXPECT_EQ(covered, visible.size());
    return pieces;
}

TEST(TextviewAttributeWalk, ColourCodesAndToggles) {
    const std::vector<WalkCase> cases = {
        {"^C4,1word", {{"word", kRed, kBlack}}},
        // A bare code: the pane's default colours again; the letter is text.
        {"^C4,2x^Cabc", {{"x", kRed, kNavy}, {"abc", kText, kPaper}}},
        // A colour byte that ends the line is neither shown nor applied.
        {"^C4,2x^C", {{"x", kRed, kNavy}}},
        // 17..99 keep the foreground; no background digits means the default background.
        {"^C99x", {{"x", kText, kPaper}}},
        {"^C4,2a^C99x", {{"a", kRed, kNavy}, {"x", kRed, kPaper}}},
        // "16" is the default foreground and reads neither comma nor background.
        {"^C4a^C16,4x", {{"a", kRed, kPaper}, {",4x", kText, kPaper}}},
        {"^C1,,5x", {{"x", kBlack, kBrown}}},
        {"^C12,,5", {{",5", kLightBlue, kPaper}}},
        {"^C123x", {{"x", kLightBlue, kGreen}}},
        {"^C1,034", {{"4", kBlack, kGreen}}},
        {"^C3,4a^C2,99b", {{"a", kGreen, kRed}, {"b", kNavy, kRed}}},
        {"^C,5x", {{",5x", kText, kPaper}}},
        // Black and white named by a code are those colours, not the pane's defaults.
        {"^C1a^C0,1b^C01,00c", {{"a", kBlack, kPaper}, {"b", kWhite, kBlack}, {"c", kBlack, kWhite}}},
        {"^Ba^Bb", {{"a", kText, kPaper, true}, {"b", kText, kPaper}}},
        {"^Uu^Op", {{"u", kText, kPaper, false, true}, {"p", kText, kPaper}}},
        {"^Rx^O^Ry", {{"xy", kPaper, kText}}},
        // Reverse is the default colours swapped whatever the colours, and gives them back when
        // it ends.
        {"^C4,3a^Rb^Rc", {{"a", kRed, kGreen}, {"b", kPaper, kText}, {"c", kRed, kGreen}}},
        // A colour code while reverse is on applies the plain colours.
        {"^Ra^C4b^Rc", {{"a", kPaper, kText}, {"bc", kRed, kPaper}}},
        {"^Ba^C4b", {{"a", kText, kPaper, true}, {"b", kRed, kPaper, true}}},
        {"^AACTION 100%^A", {{test::ircCodes("^AACTION 100%^A"), kText, kPaper}}},
        {"^B^U^R^O", {}},
        // Colour codes cut short where the line ends (other clients read past the end here).
        {"x^C1", {{"x", kText, kPaper}}},
        {"x^C12", {{"x", kText, kPaper}}},
        {"x^C1,", {{"x", kText, kPaper}}},
        {"x^C1,2", {{"x", kText, kPaper}}},
        {"x^C12,3", {{"x", kText, kPaper}}},
        {"x^C,", {{"x,", kText, kPaper}}},  // a comma without digits before it is text
        {"^C", {}},
        {"^C4,", {}},
        {"^C^C^C", {}},
    };
    for (const WalkCase& c : cases) EXPECT_EQ(walk(test::ircCodes(c.line)), c.expected) << c.line;
}

TEST(TextviewAttributeWalk, DoubleByteTextBetweenCodesStaysWhole) {
    const std::string hangul = cp949::fromUtf8("한글");
    const std::string ddom = cp949::fromUtf8("똠뷁");  // trail bytes 0x63 and 0xEE
    std::vector<Piece> expected = {{hangul, kText, kPaper, true},
                                   {ddom, kLightBlue, kPaper, true}};
    EXPECT_EQ(walk(test::ircCodes("^B" + hangul + "^C12" + ddom + "^B")), expected);
}

}  // namespace
}  // namespace quib
