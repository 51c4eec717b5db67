// The DCC partner chooser: where it opens, what it lists, and what its OK starts.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "core/app/QuibCore.h"
#include "core/platform/Cp949.h"
#include "support/MainSockHarness.h"
#include "support/RecordingDccHandler.h"
#include "support/RecordingPrompter.h"
#include "support/Widgets.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/TChanForm.h"
#include "ui/dcc/TDCCNickList.h"
#include "ui/dialogs/TNickChanger.h"

namespace quib::test {
namespace {

using Mode = TDCCNickList::Mode;

// Captions of the tree: channels, and members indented under them.
std::vector<std::string> tree(TDCCNickList& chooser) {
    // Captions come back as CP949 bytes. Each channel must be collapsed, and its members follow
    // it, each prefixed by two spaces.
    std::vector<std::string> out;
    auto* list = child<QTreeWidget>(chooser, "ChannelList");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* channel = list->topLevelItem(i);
        out.push_back(cp949::fromUnicode(channel->text(0)));
        EXPECT_FALSE(channel->isExpanded());
        for (int m = 0; m < channel->childCount(); ++m)
            out.push_back("  " + cp949::fromUnicode(channel->child(m)->text(0)));
    }
    return out;
}

void select(TDCCNickList& chooser, const char* caption) {
    auto* list = child<QTreeWidget>(chooser, "ChannelList");
    const QList<QTreeWidgetItem*> found =
        list->findItems(cp949::toUnicode(caption), Qt::MatchExactly | Qt::MatchRecursive);
    // Exactly one item anywhere in the tree may match the caption; a failed ASSERT ends only this
    // helper.
    ASSERT_EQ(found.size(), 1) << caption;
    list->setCurrentItem(found.front());
}

// placement is tested as a pure function of mode, screen and window size. On 800x600, the chat
// position 533 plus the width 342 would end at 875, so x moves to 800 - 342 = 458. On 640x480, y
// becomes 480 - 399 = 81, so the bottom edge meets the screen's. Results include the screen's own
// offset, as on the screen starting at x 1920.
TEST(DccNickChooserPlacement, AsWrittenAndKeptWholeOnSmallScreens) {
    const QSize size(342, 399);
    const struct {
        Mode mode;
        QRect screen;
        QPoint at;
    } cases[] = {
        {Mode::Chat, QRect(0, 0, 1920, 1080), QPoint(1280, 360)},
        {Mode::File, QRect(0, 0, 1920, 1080), QPoint(789, 216)},
        {Mode::Chat, QRect(0, 0, 800, 600), QPoint(458, 200)},  // 533 would cut its right side
        {Mode::File, QRect(0, 0, 800, 600), QPoint(229, 120)},
        {Mode::Chat, QRect(0, 0, 640, 480), QPoint(298, 81)},
        {Mode::File, QRect(0, 0, 300, 300), QPoint(0, 0)},  // too small: its top left stays
        {Mode::Chat, QRect(1920, 0, 1280, 1024), QPoint(1920 + 852, 341)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TDCCNickList::placement(c.mode, c.screen, size), c.at)
            << c.screen.width() << "x" << c.screen.height();
}

class DccNickChooserTest : public ::testing::Test {
protected:
    // The handler pointer is cleared in TearDown, before `starts` is destroyed, so the harness,
    // destroyed last, never holds a pointer to a destroyed handler.
    void SetUp() override { harness.dccService.setOfferHandler(&starts); }
    void TearDown() override { harness.dccService.setOfferHandler(nullptr); }

    TDCCNickList& open(Mode mode) {
        // A second call replaces and deletes the previous chooser. #a has members with op and
        // voice marks, and #b has none.
        chooser = std::make_unique<TDCCNickList>(
            mode,
            std::vector<TDCCNickList::Channel>{{"#a", {"@alice", "+bob", "carol"}}, {"#b", {}}},
            harness.sock, harness.prompter);
        chooser->show();
        return *chooser;
    }
    void clickOk() { child<QPushButton>(*chooser, "OK")->click(); }

    MainSockHarness harness;
    RecordingDccHandler starts;
    std::unique_ptr<TDCCNickList> chooser;
};

TEST_F(DccNickChooserTest, ShowsItsModeOnTheScreenAsPlaced) {
    for (Mode mode : {Mode::Chat, Mode::File}) {
        TDCCNickList& shown = open(mode);
        EXPECT_EQ(shown.windowTitle(),
                  mode == Mode::Chat ? "1:1채팅 - 대화 상대 선택" : "파일보내기 - 받을 사람 선택");
        EXPECT_EQ(child<QLabel>(shown, "Label1")->text(),
                  mode == Mode::Chat ? "1:1채팅을 요청할 닉네임을 선택하시고 확인을 누르세요."
                                     : "파일을 전송할 닉네임을 선택하시고 확인을 누르세요.");
        EXPECT_EQ(child<QPushButton>(shown, "OK")->text(), "확인");
        EXPECT_EQ(child<QPushButton>(shown, "CANCEL")->text(), "취소");
        EXPECT_EQ(shown.size(), QSize(342, 399));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The position is compared using the frame size, and the whole frame must lie inside the
        // primary screen.
        EXPECT_EQ(shown.pos(), TDCCNickList::placement(mode, screen, shown.frameGeometry().size()));
        EXPECT_TRUE(screen.contains(shown.frameGeometry()))
            << shown.frameGeometry().x() << "," << shown.frameGeometry().y() << " "
            << shown.frameGeometry().width() << "x" << shown.frameGeometry().height() << " on "
            << screen.width() << "x" << screen.height();
    }
}

TEST_F(DccNickChooserTest, OkOnAChannelAsksForANickAndStaysOpen) {
    open(Mode::Chat);
    // Three OKs, first with nothing selected and then on each channel, must each ask for a nick
    // with the same text and start nothing.
    clickOk();  // nothing selected
    select(*chooser, "#a");
    clickOk();
    select(*chooser, "#b");
    clickOk();
    ASSERT_EQ(harness.prompter.messages.size(), 3u);
    for (const auto& asked : harness.prompter.messages) {
        EXPECT_EQ(asked.text, cp949::fromUtf8("'닉네임'을 선택해주세요;;;;;;;;;;;;;"));
        EXPECT_EQ(asked.caption, "Quib");
    }
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(starts.started.empty());
    EXPECT_TRUE(harness.dccService.records().empty());
}

// Members are selected by caption with their marks. The started offers carry the bare nick: "chat"
// is added for Chat mode, and File mode uses SSND. The chooser hides after a start.
TEST_F(DccNickChooserTest, OkOnAMemberStartsTheOfferWithoutItsStatusMark) {
    const struct {
        Mode mode;
        const char* caption;
        const char* started;
    } cases[] = {
        {Mode::Chat, "@alice", "SCHT alice chat"},
        {Mode::File, "+bob", "SSND bob"},
        {Mode::Chat, "carol", "SCHT carol chat"},
    };
    for (const auto& c : cases) {
        starts.started.clear();
        open(c.mode);
        select(*chooser, c.caption);
        clickOk();
        EXPECT_EQ(starts.started, std::vector<std::string>{c.started});
        EXPECT_FALSE(chooser->isVisible());
    }
    EXPECT_TRUE(harness.prompter.messages.empty());
}

// From the main window's tools menu: the joined channels and their windows' members.
class DccChooserFromMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // Three channels are joined, but only #a and #c get windows. #nowindow must still be
        // listed, with no members.
        ensureApplication();
        form = std::make_unique<TIrcMainForm>(std::make_unique<QuibCore>(install.paths(), prompter));
        form->core().dcc()->setOfferHandler(&starts);
        for (const char* channel : {"#a", "#nowindow", "#c"})
            form->joinedChannels().append(channel);
        for (const char* channel : {"#a", "#c"}) {
            Channel* window = form->mainSock()->Windows().add(channel);
            ASSERT_NE(window, nullptr);
            windows.push_back(window);
        }
        windows[0]->state.members().addMany(
            {{"@alice", Rank::Op}, {"+bob", Rank::Voice}, {"carol", Rank::Plain}});
        windows[1]->state.members().addMany({{"dave", Rank::Plain}});
    }

    // Triggers a tools-menu item and runs `inside` while its chooser is open; the chooser is
    // cancelled afterwards if still open.
    void whileOpen(const char* action, const std::function<void(TDCCNickList&)>& inside) {
        // The zero timer fires inside the event loop that trigger() runs while the modal chooser
        // is open; `ran` shows it fired before trigger() returned.
        bool ran = false;
        QTimer::singleShot(0, [&] {
            // A QPointer is used because `inside` may close or delete the chooser.
            QPointer<TDCCNickList> chooser = form->dccNickChooser();
            ASSERT_NE(chooser, nullptr);
            EXPECT_TRUE(chooser->isModal());
            // Owned by the main window: in front of it, never behind the program's windows.
            EXPECT_EQ(chooser->parentWidget(), form.get());
            EXPECT_EQ(form->nickChanger()->parentWidget(), form.get());
            ran = true;
            inside(*chooser);
            // Rejecting a chooser that is still open ends its modal loop, so trigger() can return.
            if (chooser && chooser->isVisible()) chooser->reject();
        });
        form->findChild<QAction*>(action)->trigger();
        EXPECT_TRUE(ran);
    }

    TempInstall install;
    RecordingPrompter prompter;
    RecordingDccHandler starts;
    std::unique_ptr<TIrcMainForm> form;
    std::vector<Channel*> windows;
};

TEST_F(DccChooserFromMenu, ListsJoinedChannelsWithTheMembersTheirWindowsShow) {
    whileOpen("ToolDCCChat", [&](TDCCNickList& chooser) {
        EXPECT_EQ(chooser.mode(), Mode::Chat);
        EXPECT_EQ(tree(chooser), (std::vector<std::string>{"#a", "  @alice", "  +bob", "  carol",
                                                           "#nowindow", "#c", "  dave"}));
        select(chooser, "+bob");
        child<QPushButton>(chooser, "OK")->click();
    });
    // Choosing +bob starts a chat with the bare nick.
    EXPECT_EQ(starts.started, std::vector<std::string>{"SCHT bob chat"});

    whileOpen("ToolDCCSend", [&](TDCCNickList& chooser) {
        EXPECT_EQ(chooser.mode(), Mode::File);
        select(chooser, "dave");
        child<QPushButton>(chooser, "OK")->click();
    });
    // The second run adds a file offer to dave, a member of #c, after the earlier chat.
    EXPECT_EQ(starts.started, (std::vector<std::string>{"SCHT bob chat", "SSND dave"}));
}

TEST_F(DccChooserFromMenu, OpeningItAgainLeavesOne) {
    QPointer<TDCCNickList> first;
    whileOpen("ToolDCCChat", [&](TDCCNickList& chooser) { first = &chooser; });
    whileOpen("ToolDCCSend", [&](TDCCNickList& chooser) {
        // Opening the chooser again destroyed the first one, so exactly one chooser window exists,
        // still owned by the main window.
        EXPECT_TRUE(first.isNull());
        int choosers = 0;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TDCCNickList*>(widget)) ++choosers;
        EXPECT_EQ(choosers, 1);
        EXPECT_EQ(chooser.parent(), form.get());
    });
    // Both choosers were cancelled by whileOpen, so nothing was started.
    EXPECT_TRUE(starts.started.empty());
}

}  // namespace
}  // namespace quib::test
