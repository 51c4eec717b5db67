// On a dark desktop the panes take the palette's colours (light text on a dark ground) while the
// colour codes keep theirs, and every text of the channel window reads on what it is drawn on.
#include <QImage>
#include <QLabel>
#include <QTest>
#include <functional>
#include <vector>

#include "chanform_fixture.h"
#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "support/Palettes.h"
#include "support/TextCodes.h"
#include "ui/channel/OutputView.h"
#include "ui/platform/Colours.h"

namespace quib::test {
namespace {

struct PaintedLine {
    QImage image;
    QColor ground;  // the colour right of the text, in the middle of the line
};

PaintedLine paintAlone(const QPalette& palette, const std::string& line, bool highlighted) {
    LineStore store;
    OutputView view(store);
    view.setPalette(palette);
    QFont big(u"DejaVu Sans"_qs);
    big.setPixelSize(32);
    view.setOutputFont(big);
    view.resize(500, 120);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    store.appendDisplayLine(ircCodes(line), highlighted);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.lastLineInView() == 0; }, 2000));
    PaintedLine painted;
    painted.image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    painted.ground = painted.image.pixelColor(painted.image.width() - 4,
                                              QFontMetrics(big).height() / 2);
    return painted;
}

// The painted colour that stands out most from the ground: the ink of the glyphs.
QColor strongestInk(const PaintedLine& painted) {
    QColor ink = painted.ground;
    double best = 1.0;
    for (int y = 0; y < painted.image.height(); ++y)
        for (int x = 0; x < painted.image.width(); ++x) {
            const QColor c = painted.image.pixelColor(x, y);
            const double ratio = contrastRatio(c, painted.ground);
            if (ratio > best) best = ratio, ink = c;
        }
    return ink;
}

int pixelsOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) ++count;
    return count;
}

TEST(DarkPalette, PaneTextReadsAndColourCodesKeepTheirColours) {
    ensureApplication();
    const QPalette dark = darkPalette();
    const QColor base = dark.color(QPalette::Base);
    const QColor text = dark.color(QPalette::Text);
    struct Case {
        const char* line;
        bool highlighted;
        std::function<void(const PaintedLine&)> check;
    };
    const std::vector<Case> cases = {
        {"MMMM plain", false,
         [&](const PaintedLine& p) {
             EXPECT_EQ(p.ground, base) << "the pane's ground is the palette's";
             EXPECT_GE(contrastRatio(strongestInk(p), p.ground), 7.0);
             EXPECT_GT(pixelsOf(p.image, text), 50) << "default text in the palette's colour";
         }},
        // A line that names us: marked, and its default text still reads on the mark.
        {"MMMM me", true,
         [&](const PaintedLine& p) {
             EXPECT_NE(p.ground, base) << "the line is marked";
             EXPECT_GE(contrastRatio(text, p.ground), 4.5);
             EXPECT_GT(pixelsOf(p.image, text), 50);
         }},
        // Colour 1 is black and 0 white, not the palette's text and ground.
        {"^C1MMMM black", false,
         [&](const PaintedLine& p) {
             EXPECT_GT(pixelsOf(p.image, Qt::black), 50);
             EXPECT_EQ(pixelsOf(p.image, text), 0);
         }},
        {"^C0,1MMMM white on black", false,
         [&](const PaintedLine& p) {
             EXPECT_GT(pixelsOf(p.image, Qt::white), 50);
             EXPECT_GT(pixelsOf(p.image, Qt::black), 500) << "the code's background";
         }},
        // Reverse swaps the pane's own colours: its ground becomes the glyphs' colour.
        {"^RMMMM reversed", false,
         [&](const PaintedLine& p) {
             EXPECT_GT(pixelsOf(p.image, text), 500) << "a light ground behind the text";
             EXPECT_GT(pixelsOf(p.image, base), 50);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        c.check(paintAlone(dark, c.line, c.highlighted));
    }
}

using DarkPaletteChanForm = ChanFormTest;

TEST_F(DarkPaletteChanForm, EveryTextReadsWhereItIsDrawn) {
    ScopedAppPalette palette(darkPalette());
    TChanForm& form = session->open("#c");
    form.channel().setTopic(cp949::fromUtf8("오늘의 방제")), form.topicChanged();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(unreadableTexts(form).join(u'\n').toStdString(), "");
    auto* pane = child<OutputView>(form, "IRCScreen");
    EXPECT_EQ(pane->viewport()->grab().toImage().pixelColor(5, 5),
              darkPalette().color(QPalette::Base));
}

}  // namespace
}  // namespace quib::test
