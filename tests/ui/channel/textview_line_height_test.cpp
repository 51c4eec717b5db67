// Lines in an output pane are as tall as what is drawn in them: the glyphs of one line never
// reach into the next, whatever font the pane has and wherever the Korean glyphs come from.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/platform/Cp949.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"
#include "ui/channel/OutputView.h"
#include "ui/platform/FontSetup.h"

namespace quib {
namespace {

struct RowOwners {
    bool red = false;
    bool blue = false;
};

// Which of the two line colours each pixel row of the painted pane holds.
std::vector<RowOwners> rowOwners(OutputView& view) {
    const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<RowOwners> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Edges of glyphs are blended with the white ground; a clear lean to one colour
            // counts.
            const QRgb pixel = image.pixel(x, y);
            const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
            if (r - g > 60 && r - b > 60) rows[size_t(y)].red = true;
            if (b - r > 60 && b - g > 60) rows[size_t(y)].blue = true;
        }
    return rows;
}

TEST(TextviewLineHeight, GlyphRowsOfOneLineNeverReachTheNext) {
    test::ensureApplication();
    installFontSubstitutions();
    // Final consonants hang low and tall syllables reach high; box-drawing bars, as in Korean
    // text art, fill the whole height of their font and more; Latin letters and the bars come
    // from other fonts than the Hangul in most families.  Every other line is shifted so that
    // what one line draws in a shared row is not painted over by the next.
    const std::string korean = cp949::fromUtf8("┃닭값 읽붉 ┃뷁똠 몫앉 gj ━┃┏┓");
    struct FontCase {
        const char* family;
        int pointSize;
        bool bold;
    };
    const FontCase fonts[] = {
        {"굴림체", 9, false},
        {"굴림체", 14, true},
        {"굴림", 12, false},
        {"NanumGothicCoding", 9, false},
        {"NanumGothicCoding", 16, true},
        {"DejaVu Sans", 11, false},
        {"DejaVu Serif", 20, false},
        {"NanumBarunGothic", 13, false},
    };
    for (const FontCase& f : fonts) {
        SCOPED_TRACE(std::string(f.family) + " " + std::to_string(f.pointSize));
        LineStore store;
        OutputView view(store);
        QFont font(QString::fromUtf8(f.family));
        font.setPointSize(f.pointSize);
        view.setOutputFont(font);
        view.resize(900, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const int lines = 8;
        for (int i = 0; i < lines; ++i) {
            std::string line = test::ircCodes(i % 2 ? "^C12   " : "^C4");
            if (f.bold) line += '\x02';
            store.appendDisplayLine(line + korean + "\r\n");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.lastLineInView() == lines - 1; }, 2000));
        const auto rows = rowOwners(view);
        // Walking down the rows the colour changes once per line, and no row holds both.
        int changes = 0;
        int current = -1;
        for (size_t y = 0; y < rows.size(); ++y) {
            EXPECT_FALSE(rows[y].red && rows[y].blue) << "row " << y;
            const int owner = rows[y].red ? 0 : rows[y].blue ? 1 : -1;
            if (owner < 0) continue;
            if (owner != current) ++changes;
            current = owner;
        }
        EXPECT_EQ(changes, lines);
    }
}

}  // namespace
}  // namespace quib
