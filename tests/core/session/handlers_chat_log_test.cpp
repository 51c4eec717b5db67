// With the chat log on, what the handlers show in channel and private windows reaches the
// windows' files: one hook where lines are stored, whichever handler made them.
#include <QDir>
#include <QFile>

#include "support/MainSockHarness.h"
#include "support/TextCodes.h"

namespace quib::test {
namespace {

class ChatLogThroughHandlers : public HandlerFixture {
protected:
    std::string logFile(const QString& name) const {
        QFile file(QDir(install.paths().logFolder()).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return "<missing>";
        const QByteArray all = file.readAll();
        return std::string(all.constData(), size_t(all.size()));
    }
};

TEST_F(ChatLogThroughHandlers, ChannelAndPrivateLinesGoToTheirWindowsFiles) {
    chatLog.setEnabled(true);
    joinAsMe({"#c"});
    feed(":bob!u@host.net JOIN :#c");
    feed(":bob!u@host.net PRIVMSG #c :" + k("안녕하세요"));
    feed(":bob!u@host.net TOPIC #c :new topic");
    feed(":kim!u@host.net JOIN :#c");
    feed(ircCodes(":bob!u@host.net PRIVMSG me :^AACTION waves^A"));
    feed(":bob!u@host.net NICK :robert");
    feed(":robert!u@host.net PRIVMSG me :renamed");
    chatLog.flush();

    const std::string channel = logFile("#c-2025-12-12.log");
    // The own join came before the test's clearing of the fake window; the file keeps it.
    EXPECT_NE(channel.find("[09:05:07] "), std::string::npos) << channel;
    for (const std::string& part :
         {"[09:05:07] <bob> " + k("안녕하세요") + "\n", std::string("new topic"),
          std::string("kim"), std::string("robert")})
        EXPECT_NE(channel.find(part), std::string::npos) << part << "\nin:\n" << channel;
    EXPECT_EQ(channel.find('\x02'), std::string::npos) << "attribute bytes in the file";
    EXPECT_EQ(channel.find('\x03'), std::string::npos) << "attribute bytes in the file";

    EXPECT_EQ(logFile("bob-2025-12-12.log"), "[09:05:07] * bob waves\n");
    EXPECT_EQ(logFile("robert-2025-12-12.log"), "[09:05:07] <robert> renamed\n");
    // The status log is not a conversation.
    EXPECT_EQ(QDir(install.paths().logFolder()).entryList(QDir::Files).size(), 3);
}

TEST_F(ChatLogThroughHandlers, OffByDefaultNothingIsWritten) {
    joinAsMe({"#c"});
    feed(":bob!u@host.net PRIVMSG #c :hello");
    feed(":bob!u@host.net PRIVMSG me :hello");
    chatLog.flush();
    EXPECT_FALSE(QFileInfo::exists(install.paths().logFolder()));
}

}  // namespace
}  // namespace quib::test
