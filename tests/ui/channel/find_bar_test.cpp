// The find bar of the output panes: opened with Ctrl+F from the command line, stepped with F3 and
// Shift+F3, closed with Esc, in a private window and in the status window alike.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "core/channel/LineStore.h"
#include "core/channel/PaneSearch.h"
#include "core/channel/PrivateWindowList.h"
#include "support/RecordingIrcServer.h"
#include "support/TestApp.h"
#include "ui/channel/FindBar.h"
#include "ui/channel/OutputView.h"
#include "ui/channel/TDebugStatus.h"
#include "ui/channel/TPrivateForm.h"

namespace quib::test {
namespace {

class NoPrivateWindows : public PrivateWindowFactory {
public:
    std::unique_ptr<PrivateView> createPrivateWindow(const std::string&) override {
        return nullptr;
    }
};

struct Pane {
    QWidget* window;
    LineStore* store;
    // Where the user types: the focus starts there and comes back after Esc.
    QWidget* commandLine;
};

void fill(LineStore& store, bool raw) {
    for (int i = 0; i < 400; ++i) {
        const std::string line = (i % 50 == 7 ? "line " + std::to_string(i) + " has a NeEdLe"
                                              : "line " + std::to_string(i)) +
                                 "\r\n";
        raw ? store.appendRaw(line) : store.appendDisplayLine(line);
    }
}

void checkFindBar(const Pane& pane) {
    pane.window->resize(600, 300);
    pane.window->show();
    pane.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.window));
    auto* view = pane.window->findChild<OutputView*>();
    auto* bar = pane.window->findChild<FindBar*>("FindBar");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(bar, nullptr);
    auto* edit = bar->findChild<QLineEdit*>("FindEdit");
    auto* count = bar->findChild<QLabel*>("FindCount");
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(bar->findChild<QToolButton*>("FindNext"), nullptr);
    ASSERT_NE(bar->findChild<QToolButton*>("FindPrevious"), nullptr);
    EXPECT_FALSE(bar->isVisible());

    pane.commandLine->setFocus();
    QTest::keyClick(pane.commandLine, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(edit->hasFocus());
    QTest::keyClicks(edit, "needle");
    // Eight lines say it; the view was at the end, so the newest is current and in view.
    EXPECT_EQ(count->text(), "8/8");
    auto currentLineInView = [&] {
        const int64_t line = bar->search().current()->line;
        return view->firstLineInView() <= line && line <= view->lastLineInView();
    };
    EXPECT_EQ(bar->search().current()->line, 357);
    EXPECT_TRUE(currentLineInView());

    QTest::keyClick(edit, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(count->text(), "7/8");
    EXPECT_EQ(bar->search().current()->line, 307);
    // Far up: the pane scrolls there and stops following the end.
    for (int i = 0; i < 5; ++i) QTest::keyClick(edit, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(count->text(), "2/8");
    EXPECT_TRUE(currentLineInView());
    EXPECT_FALSE(view->isAtEnd());
    // F3 goes to newer lines and wraps from the newest to the oldest.
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_EQ(count->text(), "3/8");
    for (int i = 0; i < 6; ++i) QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_EQ(count->text(), "1/8");
    EXPECT_EQ(bar->search().current()->line, 7);
    EXPECT_TRUE(currentLineInView());

    // A line arriving meanwhile is counted; the current match stays.
    pane.store->appendDisplayLine("late needle\r\n");
    QTRY_COMPARE(count->text(), QStringLiteral("1/9"));

    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_TRUE(pane.commandLine->hasFocus());
    // F3 with the bar closed opens it again on the same words and goes on.
    QTest::keyClick(pane.commandLine, Qt::Key_F3);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(count->text(), "2/9");
}

TEST(FindBar, PrivateWindow) {
    ensureApplication();
    RecordingIrcServer server;
    NoPrivateWindows factory;
    PrivateWindowList list(factory);
    TPrivateForm form("bob", server, list);
    fill(form.lineStore(), false);
    checkFindBar({&form, &form.lineStore(), form.findChild<QWidget*>("CommandLine")});
}

TEST(FindBar, StatusWindow) {
    ensureApplication();
    RecordingIrcServer server;
    LineStore log;
    TDebugStatus status(log, server);
    fill(log, true);
    checkFindBar({&status, &log, status.findChild<QWidget*>("CommandLine")});
}

}  // namespace
}  // namespace quib::test
