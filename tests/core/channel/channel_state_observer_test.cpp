// A channel's state tells its observer what changed, once per turn of the event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "core/channel/ChannelState.h"
#include "support/TestApp.h"

namespace quib {
namespace {

class Recorder : public ChannelObserver {
public:
    void lineShown(const ChatMessage&, std::string_view line) override {
        heard.push_back("line " + std::string(line));
    }
    void topicChanged() override { heard.push_back("topic"); }
    void membersChanged() override { heard.push_back("members"); }
    void modesChanged() override { heard.push_back("modes"); }
    void banListChanged() override { heard.push_back("bans"); }
    std::vector<std::string> heard;
};

TEST(ChannelStateObserver, ChangesOfOneTurnAreToldOnceAtItsEnd) {
    test::ensureApplication();
    ChannelState channel("#c");
    Recorder window;
    channel.setObserver(&window);

    channel.showLine("hello\r\n");
    channel.setTopic("a");
    channel.setTopic("b");
    channel.addMember("bob", Rank::Plain);
    channel.applyMemberMode("bob", "+o");
    channel.setFlag('t', true);
    channel.setLimit(true, "10");
    channel.openBanListing();
    channel.addBan({"op", "*!*@x", "now"});
    channel.endBans();
    // Lines are told as they come; the rest waits for the end of the turn.
    EXPECT_EQ(window.heard, std::vector<std::string>{"line hello\r\n"});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(window.heard,
              (std::vector<std::string>{"line hello\r\n", "topic", "members", "modes", "bans"}));
    EXPECT_EQ(channel.topic(), "b");

    // Nothing that changes nothing is told: an unknown member, an unknown flag letter.
    window.heard.clear();
    EXPECT_FALSE(channel.removeMember("nobody"));
    channel.setFlag('x', true);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.heard.empty());

    // A window that went hears nothing more, and the state may go with a change pending.
    channel.setTopic("c");
    channel.setObserver(nullptr);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.heard.empty());
    {
        ChannelState gone("#gone");
        gone.setObserver(&window);
        gone.setTopic("x");
    }
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.heard.empty());
}

}  // namespace
}  // namespace quib
