/*
 * Tests for OutputView, the widget that shows a LineStore: whether it follows the newest line, how
 * it keeps its place while old lines are trimmed, how a hidden view catches up, how drag selection
 * fills the clipboard, how links change the cursor and open, and how colours and underlines reach
 * the pixels. The fixture shares one store and one view between its helpers. Tests append lines to
 * the store and then poll the view with qWaitFor, because the view catches up with the store only
 * after a wait.
 */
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
#include "support/TestApp.h"
#include "support/TextCodes.h"
#include "ui/channel/OutputView.h"

namespace quib {
namespace {

class TextviewOutputView : public ::testing::Test {
protected:
    // QWidget needs an application object, so one is made once for the whole suite before any view
    // exists.
    static void SetUpTestSuite() { test::ensureApplication(); }
    // A fixed size keeps the number of visible rows the same from run to run; tests that need
    // another size resize the view after this.
    void SetUp() override { view.resize(400, 300); }
    void showView() {
        view.show();
        // A failed ASSERT here ends only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void appendLines(int from, int to) {
        for (int i = from; i < to; ++i) store.appendRaw("line " + std::to_string(i) + "\r\n");
    }
    // Waits until the view has caught up with the store.
    bool showsLastLine() {
        // Line indices are counted from the first line ever appended, so after trimming the last
        // index is still lineCount() - 1. The call returns false if the view has not caught up
        // within 2000 ms.
        return QTest::qWaitFor([&] { return view.lastLineInView() == store.lineCount() - 1; },
                               2000);
    }

    // The store is declared before the view, so it is built before the view and destroyed after
    // it.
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
    // At 400x300 only the final few dozen rows fit, so following the end puts the first shown line
    // near 5000.
    EXPECT_GT(view.firstLineInView(), 4950);

    bar->setValue(10);
    EXPECT_FALSE(view.isAtEnd());
    EXPECT_EQ(view.firstLineInView(), 10);
    const int oldMaximum = bar->maximum();
    appendLines(5000, 5100);
    // The maximum grows by one per line, so 100 new lines raise it by exactly 100 while the value
    // stays at 10.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() == oldMaximum + 100; }, 2000));
    EXPECT_EQ(view.firstLineInView(), 10) << "new lines must not move a view scrolled up";
    EXPECT_FALSE(view.isAtEnd());

    // Moving back to the maximum turns following on again.
    bar->setValue(bar->maximum());
    EXPECT_TRUE(view.isAtEnd());
    appendLines(5100, 5200);
    EXPECT_TRUE(showsLastLine());

    view.resize(250, 120);
    EXPECT_TRUE(showsLastLine()) << "resizing at the end stays at the end";

    // The view is scrolled to the top and new lines arrive, so only scrollToEnd() can bring it
    // back to the end.
    bar->setValue(0);
    appendLines(5200, 5210);
    view.scrollToEnd();
    EXPECT_TRUE(view.isAtEnd());
    EXPECT_TRUE(showsLastLine());
}

// The oldest lines leave the store while the user reads further up: the same lines stay in
// view and selected until they leave themselves; a view at the end stays at the end.
TEST_F(TextviewOutputView, TrimmingKeepsThePlaceInViewAndTheSelection) {
    // With a limit of 2000, each line appended beyond 2000 drops the oldest line.
    store.setLineLimit(2000);
    showView();
    appendLines(0, 2000);
    ASSERT_TRUE(showsLastLine());
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(500);
    ASSERT_EQ(view.firstLineInView(), 500);
    const int lineHeight = QFontMetrics(view.font()).height();
    QWidget* area = view.viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(0, lineHeight / 2));
    QTest::mouseMove(area, QPoint(area->width() - 5, lineHeight + lineHeight / 2));
    QTest::mouseRelease(area, Qt::LeftButton, {},
                        QPoint(area->width() - 5, lineHeight + lineHeight / 2));
    ASSERT_EQ(view.selectedText(), u"line 500\nline 501"_qs);

    appendLines(2000, 2300);  // lines 0 to 299 leave
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 200; }, 2000));
    EXPECT_EQ(store.firstLine(), 300);
    EXPECT_EQ(view.firstLineInView(), 500);
    EXPECT_FALSE(view.isAtEnd());
    EXPECT_EQ(view.selectedText(), u"line 500\nline 501"_qs);

    appendLines(2300, 2501);  // the selected line 500 leaves, 501 stays
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() == 0; }, 2000));
    EXPECT_EQ(view.firstLineInView(), 501);
    EXPECT_EQ(view.selectedText(), u"line 501"_qs);

    bar->setValue(bar->maximum());
    appendLines(2501, 5000);
    EXPECT_TRUE(showsLastLine());
    EXPECT_TRUE(view.isAtEnd());
}

TEST_F(TextviewOutputView, HiddenViewCatchesUpWhenShown) {
    appendLines(0, 1000);
    // Pending events are run first, so the -1 shows that the hidden view ignored the lines, not
    // that an update was still queued.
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
    // leftButtonReleased fires on every release, whether after a plain click or after a drag.
    QSignalSpy released(&view, &OutputView::leftButtonReleased);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A known value set in advance shows whether the click touched the clipboard.
    clipboard->setText("before");

    const int lineHeight = QFontMetrics(view.font()).height();
    QWidget* area = view.viewport();
    // A click without a drag selects nothing and leaves the clipboard alone.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(5, lineHeight / 2));
    EXPECT_EQ(released.count(), 1);
    EXPECT_EQ(view.selectedText(), QString());
    EXPECT_EQ(clipboard->text(), u"before"_qs);

    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(0, lineHeight / 2));
    // The middle move stops partway through row two, and the final move extends the selection to
    // the row's right end.
    QTest::mouseMove(area, QPoint(30, lineHeight + lineHeight / 2));
    QTest::mouseMove(area, QPoint(area->width() - 5, lineHeight + lineHeight / 2));
    // Moving the mouse does not emit the release signal; only the release below raises the count
    // to 2.
    EXPECT_EQ(released.count(), 1);
    QTest::mouseRelease(area, Qt::LeftButton, {},
                        QPoint(area->width() - 5, lineHeight + lineHeight / 2));

    EXPECT_EQ(view.selectedText(), u"alpha one\nbeta two"_qs);
    EXPECT_EQ(clipboard->text(), u"alpha one\nbeta two"_qs);
    EXPECT_EQ(released.count(), 2);
}

TEST_F(TextviewOutputView, LinksShowTheHandAndOpenOnAClickButNotOnADrag) {
    QFont big(u"DejaVu Sans"_qs);
    big.setPixelSize(24);
    view.setOutputFont(big);
    // At 700 pixels the 24-pixel line fits on one row, so x offsets measured with QFontMetrics
    // land on the intended characters.
    view.resize(700, 300);  // one line, no wrapping
    showView();
    QStringList opened;
    view.setLinkOpener([&](const QString& url) { opened << url; });
    store.appendRaw("www.example.com/page plain words here\r\n");
    ASSERT_TRUE(showsLastLine());
    QWidget* area = view.viewport();
    const int middle = QFontMetrics(big).height() / 2;
    // onLink falls inside the link text; onPlain falls inside "words", past the link.
    const int onLink = QFontMetrics(big).horizontalAdvance(u"www.exa"_qs);
    const int onPlain = QFontMetrics(big).horizontalAdvance(u"www.example.com/page plain wo"_qs);

    QTest::mouseMove(area, QPoint(onLink, middle));
    EXPECT_EQ(area->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(area, QPoint(onPlain, middle));
    EXPECT_EQ(area->cursor().shape(), Qt::IBeamCursor);
    // y is 4 × middle, about two rows down, where there is no text even though x matches the link.
    QTest::mouseMove(area, QPoint(onLink, middle + 3 * middle));  // below the text
    EXPECT_EQ(area->cursor().shape(), Qt::IBeamCursor);

    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(onPlain, middle));
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(onLink, middle));
    EXPECT_EQ(opened, QStringList{u"http://www.example.com/page"_qs});

    // Dragging from the link selects and opens nothing.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(onLink, middle));
    QTest::mouseMove(area, QPoint(onPlain, middle));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(onPlain, middle));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_FALSE(view.selectedText().isEmpty());
}

// A link on the second row of a wrapped line.
TEST_F(TextviewOutputView, LinksOnAWrappedRow) {
    QFont big(u"DejaVu Sans"_qs);
    big.setPixelSize(24);
    view.setOutputFont(big);
    showView();
    QStringList opened;
    view.setLinkOpener([&](const QString& url) { opened << url; });
    store.appendRaw("aaaaaaaaaa bbbbbbbbbb cccccccccc http://second.row/x tail\r\n");
    ASSERT_TRUE(showsLastLine());
    QWidget* area = view.viewport();
    const int rowHeight = QFontMetrics(big).height();
    bool sawHand = false;
    // The default 400-pixel width wraps the 24-pixel line. The loop probes a grid every 8 pixels
    // across and 4 pixels down over four rows, and every spot showing the hand must lie below the
    // first half-row and open exactly the link.
    for (int y = 0; y < 4 * rowHeight; y += 4)
        for (int x = 0; x < area->width(); x += 8) {
            QTest::mouseMove(area, QPoint(x, y));
            if (area->cursor().shape() != Qt::PointingHandCursor) continue;
            sawHand = true;
            EXPECT_GE(y, rowHeight / 2) << x << "," << y;
            QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(x, y));
            ASSERT_EQ(opened, QStringList{u"http://second.row/x"_qs}) << x << "," << y;
            // The list is cleared after each hit, so each click must add exactly the one URL.
            opened.clear();
        }
    EXPECT_TRUE(sawHand);
}

// The longest unbroken row of one colour: an underline, not letters.
int longestRun(OutputView& view, QRgb colour) {
    // Alpha is masked off in the comparison below. A run resets on any other colour and at the
    // start of each row, so glyphs give short runs and an underline gives a long one.
    const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int longest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST(TextviewOutputViewPaint, LinksAreUnderlined) {
    test::ensureApplication();
    QFont big(u"DejaVu Sans"_qs);
    big.setPixelSize(24);
    const QRgb red = qRgb(255, 0, 0);
    struct Case {
        const char* line;
        bool underlined;
    } cases[] = {{"^C4http://example.com/abc", true}, {"^C4hxxp://example.com/abc", false}};
    for (const Case& c : cases) {
        // Each case uses a new store and view, so nothing painted in one case carries over to the
        // next.
        LineStore store;
        OutputView view(store);
        view.setOutputFont(big);
        view.resize(600, 100);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        store.appendDisplayLine(test::ircCodes(c.line));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.lastLineInView() == 0; }, 2000));
        const int width = QFontMetrics(big).horizontalAdvance(u"http://example.com/abc"_qs);
        if (c.underlined)
            EXPECT_GT(longestRun(view, red), width * 9 / 10) << c.line;
        else
            EXPECT_LT(longestRun(view, red), width / 4) << c.line;
    }
}

// Counts the pixels of exactly one colour in what the view paints.
int pixelsOf(OutputView& view, QRgb colour) {
    // It counts exact RGB matches, ignoring alpha. Anti-aliased edges in mixed colours are not
    // counted, so only solid colour areas add to the count.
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
        // display chooses appendDisplayLine, which applies the codes, over appendRaw, where the
        // last case expects the codes to paint no red. The plain line checks that red appears only
        // when a code asks for it.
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
