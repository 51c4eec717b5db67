// The nick list's popup menu: the lines it sends for the selected members.
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>

#include "chanform_fixture.h"
#include "core/channel/LineStore.h"
#include "core/irc/IgnoreList.h"
#include "support/RecordingDccHandler.h"
#include "ui/channel/TQuery.h"

namespace quib::test {
namespace {

// Every test opens #c and fills its nick list; the list sorts by rank and then by name, so rows
// are alice, bob, carol, dave whatever the order added.
class ChanFormPopupTest : public ChanFormTest {
protected:
    void SetUp() override {
        form.channel().members().addMany({{"carol", Rank::Plain},
                                          {"@alice", Rank::Op},
                                          {"dave", Rank::Plain},
                                          {"+bob", Rank::Voice}});
        // The stored nick has no rank prefix: "@alice" is kept as "alice".
        ASSERT_EQ(form.channel().members().nickAt(0), "alice");  // @alice, +bob, carol, dave
    }

    // Selects rows in the given order (the selection's own order is not the list's).
    void select(std::initializer_list<int> rows) {
        QItemSelectionModel* selection = view->selectionModel();
        // Cleared first so that rows from an earlier case do not stay selected.
        selection->clearSelection();
        for (int row : rows)
            selection->select(view->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Returns only the lines sent after the action fired, by reading from a mark taken just
    // before.
    std::string trigger(const char* item) {
        const size_t mark = session->mark();
        child<QAction>(form, item)->trigger();
        return session->sentSince(mark);
    }

    // These initialisers run when the fixture is constructed, before SetUp, so SetUp already has
    // the window and its nick view.
    TChanForm& form = session->open("#c");
    QTreeView* view = child<QTreeView>(form, "NickListView");
};

TEST_F(ChanFormPopupTest, MemberModesForOneOrManySelected) {
    struct Case {
        const char* item;
        std::initializer_list<int> rows;
        std::string sent;
    };
    // With one row selected the line ends right after the nick; with several, each "+o nick" is
    // followed by a space and the nicks come in list order, not selection order: {3, 0, 2, 1}
    // sends alice, bob, carol, dave.
    const Case cases[] = {
        {"N1", {2}, "MODE #c +o carol\r\n"},
        {"o1", {0}, "MODE #c -o alice\r\n"},
        {"v1", {3}, "MODE #c +v dave\r\n"},
        {"v2", {1}, "MODE #c -v bob\r\n"},
        {"N1", {3, 0, 2, 1}, "MODE #c +o alice +o bob +o carol +o dave \r\n"},
        {"v2", {3, 1}, "MODE #c -v bob -v dave \r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        select(c.rows);
        EXPECT_EQ(trigger(c.item), c.sent);
    }
}

// Half-operators are offered only by a server that has them; the list then ranks them too.
TEST_F(ChanFormPopupTest, HalfOperatorsWhereTheServerHasThem) {
    QMenu* menu = child<QMenu>(form, "NickPopup");
    emit menu->aboutToShow();
    // The half-operator items are hidden until the server's PREFIX names "h"; their visibility is
    // worked out each time the menu is about to show.
    EXPECT_FALSE(child<QAction>(form, "h1")->isVisible());
    EXPECT_FALSE(child<QAction>(form, "h2")->isVisible());

    const std::string isupport = ":irc.test 005 me PREFIX=(qaohv)~&@%+ :are supported\r\n";
    session->mainSock.DispatchLine(isupport.data(), isupport.size());
    // Giving dave +h moves him to row 1 between ops and voices, so carol is now at row 3.
    form.channel().members().applyMode("dave", "+h");
    emit menu->aboutToShow();
    EXPECT_TRUE(child<QAction>(form, "h1")->isVisible());
    EXPECT_TRUE(child<QAction>(form, "h2")->isVisible());
    ASSERT_EQ(form.channel().members().nickAt(1), "dave");  // @alice, %dave, +bob, carol
    select({3});
    EXPECT_EQ(trigger("h1"), "MODE #c +h carol\r\n");
    select({1});
    EXPECT_EQ(trigger("h2"), "MODE #c -h dave\r\n");
}

TEST_F(ChanFormPopupTest, SingleNickActionsUseTheTopmostSelected) {
    // Rows 3 and 1 are selected with dave first, yet every single-nick action goes to bob, the
    // topmost row.
    select({3, 1});
    EXPECT_EQ(trigger("N5"), "WHOIS bob\r\n");
    EXPECT_EQ(trigger("N3"), "KICK #c bob bob\r\n");
    EXPECT_EQ(trigger("Ban1"), "MODE #c +b bob \r\n");
    // Kick-ban sends three lines in this order: take op, ban, then kick with the nick as the
    // reason.
    EXPECT_EQ(trigger("KickBan1"), "MODE #c -o bob \r\nMODE #c +b bob \r\nKICK #c bob bob\r\n");
}

TEST_F(ChanFormPopupTest, DccOffersGoToTheTopmostSelected) {
    RecordingDccHandler dcc;
    session->dcc.setOfferHandler(&dcc);
    // Rows 2 and 0 make alice the topmost, so both offers go to her.
    select({2, 0});
    trigger("DCC1");
    trigger("N111");
    // Unset before the recorder is destroyed at the end of the test.
    session->dcc.setOfferHandler(nullptr);
    EXPECT_EQ(dcc.started, (std::vector<std::string>{"SSND alice", "SCHT alice chat"}));
}

TEST_F(ChanFormPopupTest, QueryOpensTheMessageDialogForTheTopmostSelected) {
    select({3, 2});
    trigger("Query1");
    auto* query = form.findChild<TQuery*>();
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->isVisible());
    EXPECT_EQ(query->targetNick(), "carol");
    query->reject();
    // Destroyed once it closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.findChild<TQuery*>() == nullptr; }, 2000));
}

// "무시하기" puts the top selected member in the ignore list (ticked from then on) and takes
// them out again; the channel says which; nothing is sent.
TEST_F(ChanFormPopupTest, IgnoreTogglesTheTopmostSelected) {
    QMenu* menu = child<QMenu>(form, "NickPopup");
    QAction* ignore = child<QAction>(form, "Ignore1");
    IgnoreList& list = *session->mainSock.ignoreList();
    select({3, 1});
    emit menu->aboutToShow();
    EXPECT_FALSE(ignore->isChecked());
    EXPECT_EQ(trigger("Ignore1"), "");
    // Looked up as "BOB" after ignoring "bob": the ignore list matches without regard to case.
    EXPECT_TRUE(list.isIgnored("BOB"));
    emit menu->aboutToShow();
    // The check mark is refreshed only when the menu is about to show.
    EXPECT_TRUE(ignore->isChecked());
    const LineStore& lines = form.channel().lines();
    EXPECT_TRUE(lines.text(lines.lineCount() - 1).startsWith(u"*** bob 님을 무시합니다."_qs));
    trigger("Ignore1");
    EXPECT_FALSE(list.isIgnored("bob"));
    EXPECT_TRUE(
        lines.text(lines.lineCount() - 1).startsWith(u"*** bob 님을 더 이상 무시하지 않습니다."_qs));
}

TEST_F(ChanFormPopupTest, NothingSelectedSendsNothing) {
    RecordingDccHandler dcc;
    session->dcc.setOfferHandler(&dcc);
    // With no row selected every action below is a no-op: nothing is sent and no DCC offer starts.
    view->selectionModel()->clearSelection();
    for (const char* item :
         {"N5", "N1", "o1", "v1", "v2", "N3", "Ban1", "KickBan1", "DCC1", "N111", "Query1"})
        EXPECT_EQ(trigger(item), "") << item;
    session->dcc.setOfferHandler(nullptr);
    EXPECT_TRUE(dcc.started.empty());
}

TEST_F(ChanFormPopupTest, MenuItemsInOrderWithTheirCaptions) {
    // Items with an empty caption are separators; the two h items are in the list even where they
    // are hidden.
    const std::pair<const char*, const char*> items[] = {
        {"N5", "이사람의 정보 보기(Whois)"},
        {"N6", ""},
        {"N1", "방장권한주기(+o)"},
        {"o1", "방장권한뺏기(-o)"},
        {"v1", "말하기권한주기(+v)"},
        {"v2", "말하기권한뺏기(-v)"},
        {"h1", "부방장권한주기(+h)"},  // shown only where the server has half-operators
        {"h2", "부방장권한뺏기(-h)"},
        {"N2", ""},
        {"N3", "방에서 쫒아내기(Kick)"},
        {"Ban1", "방에 다시들어오는것을 금지(Ban)"},
        {"KickBan1", "쫒아내고 다시 들어오는걸 금지(Ban, Kick)"},
        {"N4", ""},
        {"DCC1", "파일보내기(DCC 파일전송)"},
        {"N111", "1:1채팅하기(DCC 채팅)"},
        {"Query1", "귓속말하기(Query)"},
        {"N7", ""},
        {"Ignore1", "무시하기"},
    };
    const QList<QAction*> actions = child<QMenu>(form, "NickPopup")->actions();
    ASSERT_EQ(actions.size(), qsizetype(std::size(items)));
    for (size_t k = 0; k < std::size(items); ++k) {
        EXPECT_EQ(actions[qsizetype(k)]->objectName(), QString::fromLatin1(items[k].first));
        // A caption whose first character is the terminator marks the separator entries.
        EXPECT_EQ(actions[qsizetype(k)]->isSeparator(), *items[k].second == '\0');
        EXPECT_EQ(actions[qsizetype(k)]->text(), QString::fromUtf8(items[k].second));
    }
}

}  // namespace
}  // namespace quib::test
