// The channel list window of the real main window, against a scripted server on a loopback
// socket: the menu item asks for the list, the rows fill in, the filter narrows them, and a
// double-click joins.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>

#include "core/platform/Cp949.h"
#include "core/session/MainSock.h"
#include "support/LoopbackServer.h"
#include "ui/app/mainform_fixture.h"
#include "ui/lists/TChannelListForm.h"

namespace quib::test {
namespace {

// Runs the real main window against a LoopbackServer; form stays null until connect or
// startProgram sets it.
class ChannelListWindow : public MainFormTest {
protected:
    // The program connected to the scripted server and welcomed as "me".
    void connect() {
        form = startProgram();
        // Nick and user id are set before connecting, so the registration the server waits for
        // says NICK me.
        form->profile().nickName = "me";
        form->profile().userId = "u";
        ASSERT_TRUE(form->mainSock()->StartConnect("127.0.0.1", std::to_string(server.port())));
        ASSERT_TRUE(server.accept());
        // Waiting for NICK makes sure the client has started registering before the welcome is
        // sent back.
        ASSERT_TRUE(server.connection().waitForLine("NICK me"));
        ASSERT_TRUE(server.connection().send(":irc.test 001 me :Welcome\r\n"));
        // The 001 welcome completes registration; qWaitFor runs the event loop until the session
        // sees it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->mainSock()->registered(); }));
    }

    // Records a non-fatal failure when there is no list window yet and still returns null, so
    // callers that go on must ASSERT first.
    TChannelListForm* window() const {
        auto* list = form->channelListForm();
        EXPECT_NE(list, nullptr);
        return list;
    }
    QTreeView* table() const { return child<QTreeView>(*window(), "ChannelTable"); }
    QString countText() const { return child<QLabel>(*window(), "CountLabel")->text(); }

    // Reads one column as the view's model presents it, so the result follows sorting and
    // filtering.
    QStringList column(int column) const {
        QStringList out;
        QAbstractItemModel* model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out << model->index(row, column).data().toString();
        return out;
    }

    LoopbackServer server;
    std::unique_ptr<TIrcMainForm> form;
};

TEST_F(ChannelListWindow, MenuAsksForTheListRowsFillInFilterNarrowsDoubleClickJoins) {
    connect();
    // Triggering action N1 opens the list window; with a connection it also sends LIST.
    trigger(*form, "N1");
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->objectName(), "ChannelListForm");
    EXPECT_TRUE(window()->isVisible());
    ASSERT_TRUE(server.connection().waitForLine("LIST"));
    // Until the 323 arrives, the count text shows the listing as still being received, with 0 rows
    // so far.
    EXPECT_EQ(countText(), QStringLiteral("채널 목록을 받는 중… (0개)"));

    // \x03 followed by 4 is an IRC colour code, and \x0F resets formatting; both must be stripped
    // from the topic shown.
    const std::string topic = cp949::fromUtf8(
        "\x03"
        "4한국어\x0F 이야기방");
    // 321 opens the listing, each 322 gives a channel, its user count and its topic, and 323 ends
    // it. The Korean name and topic are sent in CP949.
    ASSERT_TRUE(
        server.connection().send(":irc.test 321 me Channel :Users  Name\r\n"
                                 ":irc.test 322 me #small 3 :quiet here\r\n"
                                 ":irc.test 322 me #" +
                                 cp949::fromUtf8("한글") + " 120 :" + topic +
                                 "\r\n"
                                 ":irc.test 322 me #rustaceans 45 :Rust talk\r\n"
                                 ":irc.test 323 me :End of LIST\r\n"));
    // arriving() turns false once the 323 has been handled, so every row is in the model by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->channelList().arriving(); }));
    // The busiest first; the topic without its colour codes.
    EXPECT_EQ(column(0), (QStringList{"#한글", "#rustaceans", "#small"}));
    EXPECT_EQ(column(1), (QStringList{"120", "45", "3"}));
    EXPECT_EQ(column(2).front(), QStringLiteral("한국어 이야기방"));
    EXPECT_EQ(countText(), QStringLiteral("채널 3개"));
    // Every status log line is checked, so no 322 reply may be echoed there.
    for (int64_t i = 0; i < form->statusLog().lineCount(); ++i)
        EXPECT_FALSE(form->statusLog().text(i).contains(QStringLiteral(" 322 ")))
            << "the listing stays out of the status log";

    // A click on the name column's header sorts by name.
    QHeaderView* header = table()->header();
    // Clicks 10 px into section 0 at mid-height, on the header's viewport, which is what receives
    // its mouse events.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    QStringList byName{"#rustaceans", "#small", "#한글"};
    // Which order a first click gives is left to the header, so the expectation follows the sort
    // indicator.
    if (header->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(byName.begin(), byName.end());
    EXPECT_EQ(column(0), byName);

    auto* filter = child<QLineEdit>(*window(), "FilterEdit");
    // The filter ignores case: RUST finds #rustaceans.
    QTest::keyClicks(filter, "RUST");
    EXPECT_EQ(column(0), QStringList{"#rustaceans"});
    EXPECT_EQ(countText(), QStringLiteral("채널 1개 (전체 3개 중)"));

    QTreeView* view = table();
    // After filtering, row 0 is the only row left.
    const QModelIndex first = view->model()->index(0, 0);
    // Through the window, as the windowing system delivers it: press, release, press, release.
    QTest::mouseDClick(view->window()->windowHandle(), Qt::LeftButton, {},
                       view->viewport()->mapTo(view->window(), view->visualRect(first).center()));
    ASSERT_TRUE(server.connection().waitForLine("JOIN #rustaceans"));

    filter->clear();
    // With the filter cleared, the last row in the current sort order is chosen, and Return joins
    // it just as the double-click did.
    view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
    QTest::keyClick(view, Qt::Key_Return);
    const auto line = server.connection().waitForLine("JOIN ");
    ASSERT_TRUE(line);
    // The JOIN carries that row's name in CP949, whichever name the sort put last.
    EXPECT_EQ(*line, "JOIN " + cp949::fromUnicode(column(0).back()) + "\r\n");
}

TEST_F(ChannelListWindow, OneWindowRaisedAgainAndRefreshedOnlyWhenAsked) {
    connect();
    trigger(*form, "N1");
    ASSERT_TRUE(server.connection().waitForLine("LIST"));
    ASSERT_TRUE(server.connection().send(":irc.test 323 me :End of LIST\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->channelList().arriving(); }));
    // Kept to check that the next open returns this same window rather than a new one.
    TChannelListForm* first = window();

    // The tray item brings up the same window; open already, it asks for nothing.
    trigger(*form, "N11");
    EXPECT_EQ(window(), first);
    child<QPushButton>(*window(), "RefreshButton")->click();
    // Refresh starts a new listing at once, before any reply.
    EXPECT_TRUE(form->channelList().arriving());
    ASSERT_TRUE(server.connection().send(":irc.test 323 me :End of LIST\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form->channelList().arriving(); }));
    // Everything the program sent before its answer to this PING has arrived by then.
    ASSERT_TRUE(server.connection().send("PING :sync\r\n"));
    ASSERT_TRUE(server.connection().waitForLine("PONG :sync"));
    const std::string& all = server.connection().received();
    // Counts LIST lines among all bytes received. There are exactly two: the first open and the
    // refresh; the N11 open sent none.
    size_t lists = 0;
    for (size_t at = all.find("LIST\r\n"); at != std::string::npos;
         at = all.find("LIST\r\n", at + 1))
        ++lists;
    EXPECT_EQ(lists, 2u) << all;
}

TEST_F(ChannelListWindow, WithoutAConnectionItSaysSoAndSendsNothing) {
    // startProgram alone, without connect, so the session has no connection.
    form = startProgram();
    trigger(*form, "N1");
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(countText(),
              QStringLiteral("서버에 접속되어 있지 않아 채널 목록을 받을 수 없습니다."));
    // No LIST appears in what the program sent.
    EXPECT_EQ(sent(*form).find("LIST"), std::string::npos) << sent(*form);
}

}  // namespace
}  // namespace quib::test
