#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "core/channel/LineStore.h"
#include "ui/channel/OutputView.h"
#include "support/TestApp.h"
#include "support/TextCodes.h"

namespace quib {
namespace {

class TextviewOutputView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
    void SetUp() override { view.resize(400, 300); }
    void showView() {
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void appendLines(int from, int to) {
        for (int i = from; i < to; ++i) store.appendRaw("line " + std::to_string(i) + "\r\n");
    }
    // Waits until the view has caught up with the store.
    bool showsLastLine() {
        return QTest::qWaitFor([&] { return view.lastLineInView() == store.lineCount() - 1; },
                               2000);
    }

    LineStore store;
    OutputView view{store};
};

TEST_F(TextviewOutputView, KeepsTheEndInViewUnlessScrolledUp) {
    showView();
    appendLines(0, 5000);
    ASSERT_TRUE(showsLastLine());
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_TRUE(view.isAtEnd());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_GT(view.firstLineInView(), 4950);

    bar->setValue(10);
    EXPECT_FALSE(view.isAtEnd());
    EXPECT_EQ(view.firstLineInView(), 10);
    const int oldMaximum = bar->maximum();
    appendLines(5000, 5100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() == oldMaximum + 100; }, 2000));
    EXPECT_EQ(view.firstLineInView(), 10) << "new lines must not move a view scrolled up";
    EXPECT_FALSE(view.isAtEnd());

    bar->setValue(bar->maximum());
    EXPECT_TRUE(view.isAtEnd());
    appendLines(5100, 5200);
    EXPECT_TRUE(showsLastLine());

    view.resize(250, 120);
    EXPECT_TRUE(showsLastLine()) << "resizing at the end stays at the end";

    bar->setValue(0);
    appendLines(5200, 5210);
    view.scrollToEnd();
    EXPECT_TRUE(view.isAtEnd());
    EXPECT_TRUE(showsLastLine());
}

TEST_F(TextviewOutputView, HiddenViewCatchesUpWhenShown) {
    appendLines(0, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.lastLineInView(), -1) << "a hidden view takes no notice of new lines";
    showView();
    EXPECT_TRUE(showsLastLine());
    EXPECT_TRUE(view.isAtEnd());
}

TEST_F(TextviewOutputView, ShortTextStartsAtTheTop) {
    showView();
    appendLines(0, 3);
    ASSERT_TRUE(showsLastLine());
    EXPECT_EQ(view.firstLineInView(), 0);
    EXPECT_TRUE(view.isAtEnd());
}

TEST_F(TextviewOutputView, DragSelectsAndReleaseCopies) {
    showView();
    store.appendRaw("alpha one\r\n");
    store.appendRaw("beta two\r\n");
    store.appendRaw("gamma three\r\n");
    ASSERT_TRUE(showsLastLine());
    QSignalSpy released(&view, &OutputView::leftButtonReleased);
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");

    const int lineHeight = QFontMetrics(view.font()).height();
    QWidget* area = view.viewport();
    // A click without a drag selects nothing and leaves the clipboard alone.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, lineHeight / 2));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(view.selectedText(), QString());
    EXPECT_EQ(clipboard->text(), u"before"_qs);

    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(0, lineHeight / 2));
    QTest::mouseMove(area, QPoint(30, lineHeight + lineHeight / 2));
    QTest::mouseMove(area, QPoint(area->width() - 5, lineHeight + lineHeight / 2));
    EXPECT_EQ(released.count(), 1);
    QTest::mouseRelease(area, Qt::LeftButton, {},
                        QPoint(area->width() - 5, lineHeight + lineHeight / 2));

    EXPECT_EQ(view.selectedText(), u"alpha one\nbeta two"_qs);
    EXPECT_EQ(clipboard->text(), u"alpha one\nbeta two"_qs);
    EXPECT_EQ(released.count(), 2);
}

// Counts the pixels of exactly one colour in what the view paints.
int pixelsOf(OutputView& view, QRgb colour) {
    const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
    return count;
}

TEST(TextviewOutputViewPaint, ColoursReachThePaintedText) {
    test::ensureApplication();
    const QRgb red = qRgb(255, 0, 0);
    const QRgb lightBlue = qRgb(0, 0, 252);
    struct PaintCase {
        const char* line;
        bool display;
        QRgb colour;
        bool shown;
    };
    const std::vector<PaintCase> cases = {
        {"^C1,4MMMM on red", true, red, true},
        {"^B^C12MMMM in blue", true, lightBlue, true},
        {"plain MMMM", true, red, false},
        {"^C4,4MMMM raw codes are text", false, red, false},
    };
    QFont big(u"DejaVu Sans"_qs);
    big.setPixelSize(32);
    for (const PaintCase& c : cases) {
        LineStore store;
        OutputView view(store);
        view.setOutputFont(big);
        view.resize(500, 200);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        if (c.display)
            store.appendDisplayLine(test::ircCodes(c.line));
        else
            store.appendRaw(test::ircCodes(c.line));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.lastLineInView() == 0; }, 2000));
        const int count = pixelsOf(view, c.colour);
        if (c.shown)
            EXPECT_GT(count, 50) << c.line;
        else
            EXPECT_EQ(count, 0) << c.line;
    }
}

}  // namespace
}  // namespace quib
