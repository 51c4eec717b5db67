// The channel list: what a LIST of ours brings in through the real dispatch (and what nobody
// asked for), the odd replies servers send, the bounds, and the filter and sort of the rows.
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <array>

#include "core/lists/ChannelListModel.h"
#include "support/MainSockHarness.h"
#include "support/RecordingIrcServer.h"

namespace quib::test {
namespace {

constexpr const char* kServer = ":irc.test ";

std::string listEntry(const std::string& channel, const std::string& users,
                      const std::string& topic) {
    return std::string(kServer) + "322 me " + channel + " " + users + " :" + topic;
}

// The rows as shown: name, users, topic (CP949 bytes), top to bottom.
std::vector<std::vector<std::string>> rows(const ChannelListModel& list) {
    std::vector<std::vector<std::string>> out;
    for (int row = 0; row < list.rowCount(); ++row) {
        std::vector<std::string> cells;
        for (int column = 0; column < ChannelListModel::ColumnCount; ++column)
            cells.push_back(
                cp949::fromUnicode(list.data(list.index(row, column), Qt::DisplayRole).toString()));
        out.push_back(cells);
    }
    return out;
}

std::vector<std::string> names(const ChannelListModel& list) {
    std::vector<std::string> out;
    for (int row = 0; row < list.rowCount(); ++row) out.push_back(list.entryAt(row).name);
    return out;
}

bool logHas(const MainSockHarness& h, const std::string& text) {
    return h.statusText().find(text) != std::string::npos;
}

using ChannelListing = HandlerFixture;

// Each reply below is addressed to "me", so the own nick is set to that before anything is
// requested or read.
TEST_F(ChannelListing, OurListFillsTheRowsAndStaysOutOfTheStatusLog) {
    sock.setOwnNick("me");
    // request() sends LIST at once and marks the listing as arriving before any reply comes in, as
    // the next two checks show.
    channelList.request(sock);
    EXPECT_EQ(sent(), "LIST\r\n");
    EXPECT_TRUE(channelList.arriving());

    // The spy must exist before the read so that it counts the single batched insertion checked
    // below.
    QSignalSpy inserted(&channelList, &QAbstractItemModel::rowsInserted);
    // One read: the start, three entries.  They are rows once the read is done.
    read(std::string(kServer) + "321 me Channel :Users  Name\r\n" +
         listEntry("#rust", "42", "Rust talk") + "\r\n" + listEntry("#c", "7", "") + "\r\n" +
         listEntry("#go", "100", "gophers") + "\r\n");
    // Three entries came in one read and became three rows, while the start line added none.
    EXPECT_EQ(channelList.rowCount(), 3);
    EXPECT_EQ(inserted.count(), 1) << "one insertion per read, not one per entry";
    // Still arriving, because no 323 has been seen yet.
    EXPECT_TRUE(channelList.arriving());

    // The last entry and the end arrive in the same read, so the row count reaches 4 and arriving
    // turns off.
    read(listEntry("#zig", "9", "zig") + "\r\n" + kServer + "323 me :End of LIST\r\n");
    EXPECT_FALSE(channelList.arriving());
    EXPECT_EQ(channelList.rowCount(), 4);
    // The list takes its own numerics away from the status log; statusText() is streamed only to
    // show the log when a check fails.
    EXPECT_FALSE(logHas(*this, " 322 ")) << statusText();
    EXPECT_FALSE(logHas(*this, " 321 ")) << statusText();
    EXPECT_FALSE(logHas(*this, " 323 ")) << statusText();

    // Other lines of the same reads still reach the log.
    read(std::string(kServer) + "NOTICE me :after the list\r\n");
    EXPECT_TRUE(logHas(*this, "after the list")) << statusText();
}

// Replies with no request of ours: a whole start, entries and end burst must leave the model empty
// and not arriving.
TEST_F(ChannelListing, RepliesNobodyAskedForAddNothing) {
    sock.setOwnNick("me");
    std::string burst = std::string(kServer) + "321 me Channel :Users  Name\r\n";
    for (int i = 0; i < 50; ++i) burst += listEntry("#spam" + std::to_string(i), "1", "x") + "\r\n";
    burst += std::string(kServer) + "323 me :End of LIST\r\n";
    read(burst);
    EXPECT_EQ(channelList.total(), 0u);
    EXPECT_EQ(channelList.rowCount(), 0);
    EXPECT_FALSE(channelList.arriving());
    // They are shown in the status log as every other line the program does not handle.
    EXPECT_TRUE(logHas(*this, "322 me #spam49")) << statusText();

    // After our listing has ended, stragglers are dropped as well.
    channelList.request(sock);
    // feed() queues lines without ending a read; read("") ends it, and only then do queued entries
    // become rows, so #late, after our 323, is checked as dropped in the same read.
    feed(listEntry("#one", "3", "t"));
    feed(std::string(kServer) + "323 me :End of LIST");
    feed(listEntry("#late", "3", "t"));
    read("");  // a read ends
    EXPECT_EQ(names(channelList), std::vector<std::string>{"#one"});
}

TEST_F(ChannelListing, OddRepliesAreShownAsWellAsTheyCanBe) {
    const std::string korean = k("한국어 채널 똠방각하");
    // 3000 bytes is more than a row keeps: the expected row below is cut to kMaxTopicBytes bytes.
    const std::string longTopic(3000, 'x');
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> row;  // name, users, topic
    };
    // The expected rows show what a row keeps: a missing or empty topic is empty, a count that is
    // no number stays as text ("lots"), and colour, bold, reset and underline codes are removed
    // with the colour's digits, so "\x03" "4,1" + red + "\x0F \x02" + korean + "\x02 \x1F" "end"
    // shows as red + " " + korean + " end".
    const std::vector<Case> cases = {
        {"ordinary", listEntry("#plain", "12", "hello world"), {"#plain", "12", "hello world"}},
        {"no topic at all", std::string(kServer) + "322 me #bare 5", {"#bare", "5", ""}},
        {"an empty topic", std::string(kServer) + "322 me #empty 5 :", {"#empty", "5", ""}},
        {"no count, only a topic",
         std::string(kServer) + "322 me #nocount :just topic",
         {"#nocount", "", "just topic"}},
        {"a count that is no number", listEntry("#weird", "lots", "t"), {"#weird", "lots", "t"}},
        {"Korean topic with colours and bold",
         listEntry("#" + k("한글"), "3",
                   "\x03"
                   "4,1" +
                       k("빨간") + "\x0F \x02" + korean +
                       "\x02 \x1F"
                       "end"),
         {"#" + k("한글"), "3", k("빨간") + " " + korean + " end"}},
        {"a topic longer than a row keeps",
         listEntry("#long", "1", longTopic),
         {"#long", "1", std::string(ChannelListModel::kMaxTopicBytes, 'x')}},
    };
    sock.setOwnNick("me");
    channelList.request(sock);
    for (const Case& c : cases) feed(c.line);
    // With the empty entry dropped, the rows are exactly the cases, which the size check below
    // relies on.
    feed(listEntry("", "", ""));  // nothing to list: dropped
    feed(std::string(kServer) + "323 me :End of LIST");
    channelList.sort(-1);  // arrival order is kept without a sort column
    const auto shown = rows(channelList);
    // ASSERT rather than EXPECT, so the loop below never indexes past the shown rows.
    ASSERT_EQ(shown.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(shown[i], cases[i].row) << cases[i].what;
}

TEST_F(ChannelListing, AFloodBeyondTheCapIsCountedNotKept) {
    sock.setOwnNick("me");
    channelList.request(sock);
    // kMaxEntries + 7 distinct channels (#c0, #c1, …) are fed; the cap N keeps N rows, and the 7
    // beyond it only raise dropped().
    const size_t extra = 7;
    const std::string head = std::string(kServer) + "322 me #c";
    for (size_t i = 0; i < ChannelListModel::kMaxEntries + extra; ++i)
        feed(head + std::to_string(i) + " 1 :t");
    feed(std::string(kServer) + "323 me :End of LIST");
    EXPECT_EQ(channelList.total(), ChannelListModel::kMaxEntries);
    EXPECT_EQ(channelList.dropped(), extra);
    EXPECT_EQ(channelList.rowCount(), int(ChannelListModel::kMaxEntries));
}

TEST_F(ChannelListing, OnlyTheNewestRequestFillsTheList) {
    sock.setOwnNick("me");
    channelList.request(sock);
    feed(std::string(kServer) + "321 me Channel :Users  Name");
    feed(listEntry("#first", "1", "old"));
    // A second request while the first answer is still coming in: its rows replace everything, so
    // #first is gone at the end.
    channelList.request(sock);  // the user refreshes while the first answer runs
    // This entry belongs to the first answer but arrives after the re-request; it must not
    // survive.
    feed(listEntry("#stillfirst", "1", "old"));
    feed(std::string(kServer) + "323 me :End of LIST");
    // The first answer's 323 does not end the listing, since the newer request has not been
    // answered yet.
    EXPECT_TRUE(channelList.arriving());
    feed(std::string(kServer) + "321 me Channel :Users  Name");
    feed(listEntry("#second", "2", "new"));
    feed(std::string(kServer) + "323 me :End of LIST");
    EXPECT_FALSE(channelList.arriving());
    EXPECT_EQ(names(channelList), std::vector<std::string>{"#second"});
}

TEST_F(ChannelListing, AListingEndsWithTheConnectionOrTheServersRefusal) {
    sock.setOwnNick("me");
    channelList.request(sock);
    feed(listEntry("#kept", "1", "t"));
    // Rows already received are kept, but arriving ends, and later entries are neither shown nor
    // counted in total().
    sock.CreateSocket();  // what every end of a connection does
    EXPECT_FALSE(channelList.arriving());
    EXPECT_EQ(names(channelList), std::vector<std::string>{"#kept"});
    feed(listEntry("#afterwards", "1", "t"));
    read("");
    EXPECT_EQ(channelList.total(), 1u);

    channelList.request(sock);
    // Numeric 263 for LIST ends the listing, yet, unlike 321, 322 and 323, its line still reaches
    // the status log.
    read(std::string(kServer) + "263 me LIST :Server load is temporarily too heavy\r\n");
    EXPECT_FALSE(channelList.arriving());
    EXPECT_TRUE(logHas(*this, "too heavy")) << "the refusal is the user's to read";
}

// ---- filter and sort, on the model alone ----

class ChannelListRows : public ::testing::Test {
protected:
    void SetUp() override {
        // The model is driven directly: addReply() takes only the parameters after the nick (name,
        // users, :topic) and listEnd() closes the listing, with no socket or dispatch involved.
        list.request(server);
        for (const auto& [name, users, topic] : std::vector<std::array<std::string, 3>>{
                 {"#Rust", "100", "systems language"},
                 {"#cpp", "9", "C++ " + k("질문")},
                 {"#" + k("똠"), "10", k("한국어 방")},  // 똠 is 8C 63: its second byte is a "c"
                 {"#go", "many", "gophers talk RUST sometimes"},
                 {"#alpha", "10", "first"},
             })
            list.addReply(name + " " + users + " :" + topic);
        list.listEnd();
    }
    // Gives request() something to send LIST to, with no connection.
    RecordingIrcServer server;
    ChannelListModel list;
};

TEST_F(ChannelListRows, FilterMatchesNameOrTopicWithoutCase) {
    struct Case {
        QString filter;
        std::vector<std::string> names;
    };
    // Matching is on name or topic, case-insensitive: "RUST" finds #go through its topic, and an
    // empty filter shows all five rows in arrival order.
    const std::vector<Case> cases = {
        {QStringLiteral("rust"), {"#Rust", "#go"}},
        {QStringLiteral("RUST"), {"#Rust", "#go"}},
        {QStringLiteral("c"), {"#cpp"}},  // not the second byte of 똠
        {QStringLiteral("질문"), {"#cpp"}},
        {QStringLiteral("똠"), {"#" + k("똠")}},
        {QStringLiteral("nothing like it"), {}},
        {QString(), {"#Rust", "#cpp", "#" + k("똠"), "#go", "#alpha"}},
    };
    for (const Case& c : cases) {
        list.setFilter(c.filter);
        EXPECT_EQ(names(list), c.names) << c.filter.toStdString();
    }
}

TEST_F(ChannelListRows, SortsByEachColumnBothWays) {
    struct Case {
        int column;
        Qt::SortOrder order;
        std::vector<std::string> names;
    };
    const std::string ttom = "#" + k("똠");
    // Ties follow the direction too: #alpha and the Korean channel both have 10 users, so
    // ascending puts #alpha first and descending puts it second. In the name column #Rust sorts
    // after #go, ignoring case, and the Korean name comes last.
    const std::vector<Case> cases = {
        // Numbers as numbers (9 < 10 < 100); a count that is no number below them all; equal
        // counts by name.
        {ChannelListModel::UsersColumn,
         Qt::AscendingOrder,
         {"#go", "#cpp", "#alpha", ttom, "#Rust"}},
        {ChannelListModel::UsersColumn,
         Qt::DescendingOrder,
         {"#Rust", ttom, "#alpha", "#cpp", "#go"}},
        {ChannelListModel::NameColumn,
         Qt::AscendingOrder,
         {"#alpha", "#cpp", "#go", "#Rust", ttom}},
        {ChannelListModel::TopicColumn,
         Qt::AscendingOrder,
         {"#cpp", "#alpha", "#go", "#Rust", ttom}},
    };
    for (const Case& c : cases) {
        list.sort(c.column, c.order);
        EXPECT_EQ(names(list), c.names) << "column " << c.column << " order " << c.order;
    }
}

TEST_F(ChannelListRows, SortingKeepsTheSelectionOnItsChannelAndFilteringKeepsTheSort) {
    list.sort(ChannelListModel::NameColumn, Qt::AscendingOrder);
    // After the name sort the rows are #alpha, #cpp, #go, …, so row 2 is #go; the persistent index
    // must follow it across the re-sort.
    const QPersistentModelIndex chosen = list.index(2, 0);  // #go
    ASSERT_EQ(list.entryAt(chosen.row()).name, "#go");
    list.sort(ChannelListModel::UsersColumn, Qt::DescendingOrder);
    ASSERT_TRUE(chosen.isValid());
    EXPECT_EQ(list.entryAt(chosen.row()).name, "#go");

    // "t" matches #Rust, #alpha and #go (through their topics), and they stay in the
    // users-descending order set above: 100, 10, then the non-number count.
    list.setFilter(QStringLiteral("t"));
    EXPECT_EQ(names(list), (std::vector<std::string>{"#Rust", "#alpha", "#go"}));
}

TEST_F(ChannelListRows, ALongListingIsSortedWhenItEnds) {
    // The sort is chosen before the request, so the rows arriving later must come out in that
    // order.
    list.sort(ChannelListModel::UsersColumn, Qt::DescendingOrder);
    list.request(server);
    for (int i = 0; i < 2000; ++i)
        list.addReply("#n" + std::to_string(i) + " " + std::to_string((i * 7919) % 2000) + " :t");
    // flush() turns queued entries into rows while the listing is still open, hence 2000 rows
    // before listEnd().
    list.flush();
    EXPECT_EQ(list.rowCount(), 2000);
    list.listEnd();
    for (int row = 1; row < list.rowCount(); ++row)
        ASSERT_GE(list.entryAt(row - 1).users, list.entryAt(row).users) << row;
}

}  // namespace
}  // namespace quib::test
