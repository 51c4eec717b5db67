// The registry of channel windows and of DCC records.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/channel/ChannelWindowList.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/dcc/DccConnectionList.h"
#include "support/FakeChannelView.h"
#include "support/TestApp.h"

namespace quib {
namespace {

using test::FakeChannelView;
using test::FakeChannelWindowFactory;

TEST(ChannelWindowList, FindsByNameOldestFirstAndClosesBeforeDestroying) {
    enum Op { Add, Find, Remove, Empty };
    // Names compare by the server's case rules (rfc1459 until it names others).
    // Add: creates window number k (counting adds).  Find: findByName must give window
    // `expect` (-1: none).  Remove: removes window `window` (-1: nullptr, -2: a window that
    // was never registered) and must return `expect`.  Empty: empty() must equal `expect`.
    struct Step {
        Op op;
        const char* name;
        int window;
        int expect;
    };
    const Step steps[] = {
        {Empty, "", 0, 1},    {Find, "#a", 0, -1},   {Remove, "", -1, 0},  {Add, "#a", 0, 0},
        {Find, "#a", 0, 0},   {Find, "#A", 0, 0},    {Find, "#a ", 0, -1}, {Find, "", 0, -1},
        {Add, "", 0, 0},      {Find, "", 0, -1},     {Add, "#dup", 0, 0},  {Add, "#dup", 0, 0},
        {Find, "#dup", 0, 2}, {Remove, "", 2, 1},    {Find, "#dup", 0, 3}, {Remove, "", -2, 0},
        {Remove, "", -1, 0},  {Remove, "", 0, 1},    {Remove, "", 1, 1},   {Remove, "", 3, 1},
        {Empty, "", 0, 1},    {Find, "#dup", 0, -1}, {Add, "#a", 0, 0},    {Find, "#a", 0, 4},
        {Empty, "", 0, 0},
    };

    FakeChannelWindowFactory factory;
    ChannelWindowList list(factory);
    Channel foreign("#a");  // never registered
    std::vector<std::string> foreignJournal;
    foreign.view = std::make_unique<FakeChannelView>(foreign.state, foreignJournal);
    std::vector<Channel*> created;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        switch (s.op) {
            case Add:
                created.push_back(list.add(s.name));
                EXPECT_EQ(created.back()->state.name(), s.name);
                break;
            case Find: {
                Channel* found = list.findByName(s.name);
                EXPECT_EQ(found, s.expect < 0 ? nullptr : created[size_t(s.expect)]);
                break;
            }
            case Remove: {
                Channel* target = s.window == -1   ? nullptr
                                  : s.window == -2 ? &foreign
                                                   : created[size_t(s.window)];
                EXPECT_EQ(list.remove(target), bool(s.expect));
                break;
            }
            case Empty:
                EXPECT_EQ(list.empty(), bool(s.expect));
                break;
        }
    }
    EXPECT_EQ(factory.journal, (std::vector<std::string>{
                                   "create #a", "create ", "create #dup", "create #dup",
                                   "close #dup", "destroy #dup", "close #a", "destroy #a", "close ",
                                   "destroy ", "close #dup", "destroy #dup", "create #a"}));
    EXPECT_TRUE(foreignJournal.empty());

    EXPECT_EQ(list.findByOutputPane(created[4]->view->outputPane()), created[4]);
    EXPECT_EQ(list.findByOutputPane(foreign.view->outputPane()), nullptr);
    EXPECT_EQ(list.findByOutputPane(nullptr), nullptr);

    list.add("#b");
    factory.journal.clear();
    list.clear();
    EXPECT_EQ(factory.journal,
              (std::vector<std::string>{"close #a", "destroy #a", "close #b", "destroy #b"}));
    int visited = 0;
    list.forEach([&](Channel&) { ++visited; });
    EXPECT_EQ(visited, 0);
}

TEST(DccConnectionList, FindsRecordsByIdAndOfferState) {
    DccConnectionList list;
    EXPECT_EQ(list.findById(0), nullptr);
    EXPECT_FALSE(list.remove(list.findById(7)));

    DCCSock& first = list.add(1);
    DCCSock& second = list.add(2);
    DCCSock& third = list.add(2);
    EXPECT_TRUE(first.kind.empty() && first.peerNick.empty() && first.argument.empty());
    EXPECT_EQ(list.findById(2), &second);

    third.awaitingAccept = true;
    third.peerPort = "5000";
    third.resumePosition = 123;
    struct Case {
        const char* port;
        const char* position;
        bool found;
    };
    const Case cases[] = {
        {"5000", "123", true}, {"5000", "123abc", true}, {"5000", "0123", true},
        {"5000", "12", false}, {"05000", "123", false},  {"5000", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.findAwaitingAccept(c.port, c.position) == &third, c.found)
            << c.port << " " << c.position;
    third.resumePosition = 0;
    EXPECT_EQ(list.findAwaitingAccept("5000", "x"), &third);

    EXPECT_TRUE(list.remove(&second));
    EXPECT_EQ(list.findById(2), &third);
    EXPECT_FALSE(list.remove(nullptr));
}

// A busy channel behind the user's window: every line counts at once, but the views hear of
// each changed row once per turn of the event loop, and a row gone meanwhile is not told of.
TEST(JoinedChannelModel, CountsEveryUnreadLineAndTellsViewsOncePerTurn) {
    test::ensureApplication();
    JoinedChannelModel model;
    for (const char* name : {"#a", "#b", "#c"}) model.append(name);
    std::vector<std::pair<int, int>> told;  // first and last row of each dataChanged
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         told.emplace_back(from.row(), to.row());
                     });

    for (int i = 0; i < 1000; ++i) model.addUnread("#c");
    model.addUnread("#a");
    EXPECT_EQ(model.unread(2), 1000);
    EXPECT_EQ(model.data(model.index(2, 0), Qt::DisplayRole).toString(), "#c (1000)");
    EXPECT_TRUE(told.empty());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{0, 0}, {2, 2}}));

    // #a leaves before the turn ends: #c, now row 1, is told under its new row.
    told.clear();
    model.addUnread("#a");
    model.addUnread("#c");
    model.removeAt(0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(model.unread(1), 1001);

    // Seen: cleared and told at once, and nothing left to tell at the end of the turn.
    told.clear();
    model.addUnread("#c");
    model.clearUnread("#c");
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(told, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(model.unread(1), 0);
}

}  // namespace
}  // namespace quib
