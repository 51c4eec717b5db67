// A real netsplit between two linked ngircd servers on loopback: the program on the hub, people
// on the leaf.  The leaf goes down and comes back; the channel window folds the quits into one
// line and the joins after it into another, while its member list follows every event.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/session/MainSock.h"
#include "support/ConnectedMainForm.h"
#include "support/IrcTestClient.h"
#include "ui/channel/TChanForm.h"

namespace quib::test {
namespace {

constexpr const char* kLeaf = "leaf.test.local";
const std::vector<std::string> kPeople = {"ann", "ben", "cat"};

std::unique_ptr<Ngircd> startLeaf(uint16_t port) {
    Ngircd::Options options;
    options.name = kLeaf;
    options.port = port;
    options.linkName = Ngircd::kServerName;
    return std::make_unique<Ngircd>(options);
}

// The people connect to the leaf and join; false when any could not.
bool joinFromLeaf(std::vector<std::unique_ptr<IrcTestClient>>& clients, uint16_t port) {
    clients.clear();
    for (const std::string& nick : kPeople) {
        clients.push_back(std::make_unique<IrcTestClient>());
        if (!clients.back()->connectAndRegister(port, nick)) return false;
        if (!clients.back()->sendLine("JOIN #split")) return false;
    }
    return true;
}

std::string shownSince(const LineStore& pane, int64_t from) {
    std::string shown;
    for (int64_t line = from; line < pane.lineCount(); ++line)
        shown += pane.text(line).toStdString() + "\n";
    return shown;
}

int members(TChanForm& window) {
    return window.channel().members().size();
}

TEST(NetsplitWithNgircd, TheSplitAndTheRejoinFoldIntoOneLineEachAndTheListStaysExact) {
    std::unique_ptr<Ngircd> leaf = startLeaf(0);
    ASSERT_TRUE(leaf->isRunning()) << leaf->output().toStdString();
    const uint16_t leafPort = leaf->port();
    Ngircd::Options hub;
    hub.linkName = kLeaf;
    hub.linkPort = leafPort;
    ConnectedMainForm app(hub);
    ASSERT_TRUE(app.server.isRunning()) << app.server.output().toStdString();

    std::vector<std::unique_ptr<IrcTestClient>> people;
    ASSERT_TRUE(joinFromLeaf(people, leafPort));
    ASSERT_TRUE(app.connectAs("quibapp"));
    // The servers link a few seconds after they start; the program sees the people once they do.
    TChanForm* joined = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (!joined) joined = app.joinAndWaitFor("#split", "cat");
            return joined && members(*joined) == 4;
        },
        40000));
    TChanForm& window = *joined;
    const LineStore& pane = window.channel().lines();
    ASSERT_TRUE(people[0]->sendLine("PRIVMSG #split :hello from the leaf"));
    ASSERT_GE(waitForLine(pane, "<ann> hello from the leaf"), 0);

    // The leaf dies: one line for the three, and nobody of the leaf is listed any more.
    int64_t mark = pane.lineCount();
    leaf->crash();
    leaf.reset();
    people.clear();
    const QString split =
        QStringLiteral("넷스플릿: %1 ↔ %2, 3명").arg(Ngircd::kServerName, kLeaf);
    EXPECT_TRUE(QTest::qWaitFor([&] { return members(window) == 1; }, 10000));
    ASSERT_GE(waitForLine(pane, split, mark), 0) << shownSince(pane, mark);
    EXPECT_EQ(pane.lineCount(), mark + 1) << "every quit has a line of its own";

    // It comes back and the same people join again: one more line.
    leaf = startLeaf(leafPort);
    ASSERT_TRUE(leaf->isRunning()) << leaf->output().toStdString();
    ASSERT_TRUE(joinFromLeaf(people, leafPort));
    mark = pane.lineCount();
    const QString rejoin =
        QStringLiteral("넷스플릿 복구: %1 ↔ %2, 3명").arg(Ngircd::kServerName, kLeaf);
    ASSERT_GE(waitForLine(pane, rejoin, mark, 40000), 0) << shownSince(pane, mark);
    EXPECT_EQ(members(window), 4);
    for (int64_t line = mark; line < pane.lineCount(); ++line)
        EXPECT_FALSE(pane.text(line).contains(QStringLiteral("입장하셨습니다")))
            << pane.text(line).toStdString();
}

}  // namespace
}  // namespace quib::test
