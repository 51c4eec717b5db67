// With the chat log on, what the handlers show in channel and private windows reaches the
// windows' files: one hook where lines are stored, whichever handler made them.
#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>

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

// Names a server chooses become file names of the log: a server's own name with "..", a nick
// or channel of dots and slashes.  Every file lands in the log folder itself.
TEST_F(ChatLogThroughHandlers, NamesWithDotsAndSlashesStayInTheLogFolder) {
    chatLog.setEnabled(true);
    joinAsMe({"#c"});
    const char* const lines[] = {
        ":../../irc.evil PRIVMSG me :from a server name",
        ":irc..evil.net PRIVMSG me :dots in a row",
        ":..!u@h PRIVMSG me :only dots",
        ":../x!u@h PRIVMSG me :a nick with a slash",
        ":me!u@h JOIN :#../../up",
        ":bob!u@h PRIVMSG #../../up :in a channel of dots",
    };
    for (const char* line : lines) feed(line);
    chatLog.flush();
    const QDir logs(install.paths().logFolder());
    const QStringList files = logs.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(logs.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    for (const QString& file : files) {
        EXPECT_FALSE(file.startsWith('.')) << file.toStdString();
        EXPECT_FALSE(file.contains('/')) << file.toStdString();
    }
    // "..", "../x", "#../../up" and #c; a server's name opens no conversation.
    EXPECT_EQ(files.size(), 4) << files.join(' ').toStdString();
    // Nothing beside the log folder or above it.
    const QStringList beside = QDir(logs.absoluteFilePath("..")).entryList(
        {QStringLiteral("*.log")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(beside.isEmpty()) << beside.join(' ').toStdString();
}

TEST_F(ChatLogThroughHandlers, OffByDefaultNothingIsWritten) {
    joinAsMe({"#c"});
    feed(":bob!u@host.net PRIVMSG #c :hello");
    feed(":bob!u@host.net PRIVMSG me :hello");
    chatLog.flush();
    EXPECT_FALSE(QFileInfo::exists(install.paths().logFolder()));
}

// "시간 표시": the panes show "[HH:MM] " before each line from the moment it is on; the log
// files keep their one stamp of their own, and the status log is not a pane.
TEST_F(ChatLogThroughHandlers, TimeStampsAppearInChannelAndPrivatePanesOnlyWhileSwitchedOn) {
    chatLog.setEnabled(true);
    joinAsMe({"#c"});
    const LineStore& channelPane = channel("#c")->state.lines();
    auto lastOf = [](const LineStore& pane) { return pane.text(pane.lineCount() - 1); };
    const QRegularExpression stamped(QStringLiteral("^\\[\\d\\d:\\d\\d\\] <bob> "));

    feed(":bob!u@host.net PRIVMSG #c :plain");
    EXPECT_EQ(lastOf(channelPane), QStringLiteral("<bob> plain"));

    profile.showTime = true;
    const size_t statusBefore = statusLines().size();
    feed(ircCodes(":bob!u@host.net PRIVMSG #c :^Bbold^B " + k("안녕")));
    feed(":bob!u@host.net PRIVMSG me :hi there");
    const LineStore& privatePane = privateWindow("bob")->lineStore();
    const QString channelLine = lastOf(channelPane);
    const QString privateLine = lastOf(privatePane);
    EXPECT_TRUE(stamped.match(channelLine).hasMatch()) << channelLine.toStdString();
    EXPECT_TRUE(channelLine.endsWith(QStringLiteral("<bob> bold 안녕"))) << channelLine.toStdString();
    EXPECT_TRUE(stamped.match(privateLine).hasMatch()) << privateLine.toStdString();
    EXPECT_TRUE(privateLine.endsWith(QStringLiteral("<bob> hi there")));
    // The line's attributes keep their places after the stamp, which is plain.
    QStringList boldTexts;
    for (const TextRun& run : channelPane.runs(channelPane.lineCount() - 1)) {
        if (run.start < 8) {
            EXPECT_FALSE(run.bold || run.underline) << run.start;
        }
        if (run.bold) boldTexts << channelLine.mid(run.start, run.length);
    }
    EXPECT_TRUE(boldTexts.contains(QStringLiteral("bold"))) << boldTexts.join('|').toStdString();
    for (size_t i = statusBefore; i < statusLines().size(); ++i)
        EXPECT_EQ(statusLines()[i].find("] <bob>"), std::string::npos) << statusLines()[i];

    // A replayed line (server-time) shows the time it was said, in local time.
    feed("@time=2025-12-12T01:02:03.000Z :bob!u@host.net PRIVMSG #c :replayed");
    const QString said = QDateTime::fromMSecsSinceEpoch(1765501323000)
                             .toLocalTime()
                             .toString(QStringLiteral("[HH:mm] "));
    EXPECT_EQ(lastOf(channelPane), said + QStringLiteral("<bob> replayed"));

    profile.showTime = false;
    feed(":bob!u@host.net PRIVMSG #c :again plain");
    EXPECT_EQ(lastOf(channelPane), QStringLiteral("<bob> again plain"));

    chatLog.flush();
    const std::string channelFile = logFile("#c-2025-12-12.log");
    for (const std::string& line :
         {std::string("[09:05:07] <bob> plain\n"), "[09:05:07] <bob> bold " + k("안녕") + "\n",
          std::string("[09:05:07] <bob> again plain\n")})
        EXPECT_NE(channelFile.find(line), std::string::npos) << line << "\nin:\n" << channelFile;
    EXPECT_EQ(logFile("bob-2025-12-12.log"), "[09:05:07] <bob> hi there\n");
}

}  // namespace
}  // namespace quib::test
