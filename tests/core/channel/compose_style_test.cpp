// The codes in front of the user's own channel text, and their way through settings.ini.
#include <gtest/gtest.h>

#include "core/channel/ChannelSettings.h"
#include "core/channel/ComposeStyle.h"
#include "core/platform/IniFile.h"
#include "support/TestApp.h"

namespace quib {
namespace {

// The order is bold \x02, underline \x1F, colour \x03 with its number, reverse \x16. The literals
// are split after "\x03" because a hex escape would also swallow the digits that follow. A
// negative colour index is written as 0.
TEST(ComposeStyle, PrefixGoesBoldUnderlineColourReverse) {
    struct Case {
        ComposeStyle style;
        std::string prefix;
    };
    const Case cases[] = {
        {{}, ""},
        {{.bold = true}, "\x02"},
        {{.underline = true}, "\x1F"},
        {{.reverse = true}, "\x16"},
        {{.color = true, .colorIndex = 0},
         "\x03"
         "0"},
        {{.color = true, .colorIndex = 15},
         "\x03"
         "15"},
        // The colour number only counts while the colour is on.
        {{.bold = true, .colorIndex = 7}, "\x02"},
        {{.bold = true, .underline = true, .reverse = true, .color = true, .colorIndex = 12},
         "\x02\x1F\x03"
         "12\x16"},
        {{.underline = true, .reverse = true, .color = true, .colorIndex = 4},
         "\x1F\x03"
         "4\x16"},
        {{.color = true, .colorIndex = -1},
         "\x03"
         "0"},
    };
    // On failure, prints the four flags and the colour index.
    for (const Case& c : cases) {
        EXPECT_EQ(c.style.prefix(), c.prefix)
            << c.style.bold << c.style.underline << c.style.reverse << c.style.color << " "
            << c.style.colorIndex;
    }
}

// reset clears the four flags but keeps colorIndex 9, so turning the colour back on brings 9 back.
TEST(ComposeStyle, ResetTurnsEveryAttributeOffAndKeepsTheColour) {
    ComposeStyle style{
        .bold = true, .underline = true, .reverse = true, .color = true, .colorIndex = 9};
    style.reset();
    EXPECT_EQ(style.prefix(), "");
    style.color = true;
    EXPECT_EQ(style.prefix(),
              "\x03"
              "9");
}

// Each attribute under its own key: a style stored with the window comes back the same.
TEST(ComposeStyle, ComesBackFromTheChannelSection) {
    // TempInstall provides a scratch settings.ini.
    test::TempInstall install;
    IniFile ini = install.paths().settings();
    const ComposeStyle styles[] = {
        {.bold = true, .colorIndex = 3},
        {.underline = true, .colorIndex = 0},
        {.reverse = true, .color = true, .colorIndex = 15},
        {.color = true, .colorIndex = 6},
    };
    // Each style is written to the same #c section, so every pass also checks that a flag stored
    // as true by an earlier style reads back false when the next style has it off.
    for (const ComposeStyle& style : styles) {
        ChannelSettings settings;
        style.storeIn(settings);
        settings.write(ini, "#c");
        const ComposeStyle back = ComposeStyle::from(ChannelSettings::read(ini, "#c"));
        EXPECT_EQ(back, style) << style.prefix();
        EXPECT_EQ(back.prefix(), style.prefix());
    }
}

}  // namespace
}  // namespace quib
