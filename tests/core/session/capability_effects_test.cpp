// What negotiated capabilities change for the user: a replayed line is logged at the time its
// tag gives, tags never reach a pane, and away, account and address reports are kept on the
// member (tool tip, greyed when away) and told in a private window.
#include <QDir>
#include <QFile>

#include "core/channel/NickListModel.h"
#include "support/MainSockHarness.h"
#include "support/TextCodes.h"

namespace quib::test {
namespace {

class CapabilityEffects : public HandlerFixture {
protected:
    std::string logFile(const QString& name) const {
        QFile file(QDir(install.paths().logFolder()).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) return "<missing>";
        const QByteArray all = file.readAll();
        return std::string(all.constData(), size_t(all.size()));
    }
    NickListModel& members() { return channel("#c")->state.members(); }
    QVariant memberData(const std::string& nick, int role) {
        const int row = members().find(nick);
        return row < 0 ? QVariant() : members().data(members().index(row), role);
    }
};

TEST_F(CapabilityEffects, AReplayedLineIsLoggedAtItsOwnTimeAndItsTagsAreNeverShown) {
    chatLog.setEnabled(true);
    joinAsMe({"#c"});
    read("@time=2025-12-12T07:30:15.250Z;msgid=x\\sy :bob!u@h PRIVMSG #c :replayed\r\n");
    feed(":bob!u@h PRIVMSG #c :live");
    // A malformed time is no time: the line is logged now.
    feed("@time=2025-12-12T99:00:00Z :bob!u@h PRIVMSG #c :odd");
    feed("@time=2025-12-11T23:59:59.000Z :bob!u@h PRIVMSG me :yesterday");
    chatLog.flush();
    EXPECT_EQ(logFile("#c-2025-12-12.log").substr(logFile("#c-2025-12-12.log").find("[07")),
              "[07:30:15] <bob> replayed\n[09:05:07] <bob> live\n[09:05:07] <bob> odd\n");
    // The day of the file is the line's day.
    EXPECT_EQ(logFile("bob-2025-12-11.log"), "[23:59:59] <bob> yesterday\n");
    for (const std::string& line : window("#c")->lines)
        EXPECT_EQ(line.find("msgid"), std::string::npos) << line;
    // The status window stays the raw log of every line.
    EXPECT_NE(statusText().find("@time=2025-12-12T07:30:15.250Z;msgid=x\\sy"), std::string::npos);
}

TEST_F(CapabilityEffects, AwayMembersAreMarkedAndAPrivateWindowHearsOfIt) {
    joinAsMe({"#c"});
    feed(":irc.test 353 me = #c :me @alice bob");
    feed(":irc.test 366 me #c :End of NAMES");
    feed(":alice!a@h PRIVMSG me :hello");  // opens the conversation
    ASSERT_NE(privateWindow("alice"), nullptr);
    const size_t before = privateWindow("alice")->lines.size();

    feed(":alice!a@h AWAY :" + k("점심 먹으러"));
    EXPECT_TRUE(memberData("alice", NickListModel::AwayRole).toBool());
    EXPECT_FALSE(memberData("bob", NickListModel::AwayRole).toBool());
    EXPECT_EQ(memberData("alice", Qt::ToolTipRole).toString(),
              QStringLiteral("자리 비움: 점심 먹으러"));
    ASSERT_EQ(privateWindow("alice")->lines.size(), before + 1);
    EXPECT_NE(
        privateWindow("alice")->lines.back().find(k("alice 님이 자리를 비웠습니다 (점심 먹으러)")),
        std::string::npos);

    // The mark follows a nick change (the conversation follows it too), and back is told.
    feed(":alice!a@h NICK :alice2");
    EXPECT_TRUE(memberData("alice2", NickListModel::AwayRole).toBool());
    feed(":alice2!a@h AWAY");
    EXPECT_FALSE(memberData("alice2", NickListModel::AwayRole).toBool());
    ASSERT_NE(privateWindow("alice2"), nullptr);
    EXPECT_NE(privateWindow("alice2")->lines.back().find(k("alice2 님이 자리로 돌아왔습니다.")),
              std::string::npos);

    // A member who leaves takes the mark along: back in the channel it is not away.
    feed(":bob!b@h AWAY :gone");
    feed(":bob!b@h PART #c");
    feed(":bob!b@h JOIN #c");
    EXPECT_FALSE(memberData("bob", NickListModel::AwayRole).toBool()) << "a stale mark came back";
}

TEST_F(CapabilityEffects, AMemberWithSeveralStatusesIsListedOnceUnderTheHighest) {
    joinAsMe({"#c"});
    feed(":irc.test 353 me = #c :me @+alice +@bob +carol");  // multi-prefix
    feed(":irc.test 366 me #c :End of NAMES");
    // The highest status is the one shown, whatever order the server named them in; every
    // status is kept.
    EXPECT_EQ(captions("#c"), (std::vector<std::string>{"@alice", "@bob", "+carol", "me"}));
    ASSERT_GE(members().find("bob"), 0);
    EXPECT_EQ(members().statusesAt(members().find("bob")), "@+");
    feed(":alice!a@h PART #c");
    feed(":bob!b@h QUIT :bye");
    EXPECT_EQ(members().find("alice"), -1);
    EXPECT_EQ(members().find("bob"), -1);
}

TEST_F(CapabilityEffects, AccountAndAddressAreKeptOnTheMember) {
    joinAsMe({"#c"});
    feed(":bob!bu@old.host JOIN #c bobacct :Bob Real");  // extended-join
    feed(":kim!ku@k.host JOIN #c * :Kim");
    EXPECT_EQ(memberData("bob", Qt::ToolTipRole).toString(),
              QStringLiteral("주소: bu@old.host\n계정: bobacct"));
    EXPECT_EQ(memberData("kim", Qt::ToolTipRole).toString(), QStringLiteral("주소: ku@k.host"));
    feed(":bob!bu@old.host CHGHOST newu new.host");
    feed(":kim!ku@k.host ACCOUNT kimacct");
    feed(":bob!newu@new.host ACCOUNT *");
    EXPECT_EQ(memberData("bob", Qt::ToolTipRole).toString(), QStringLiteral("주소: newu@new.host"));
    EXPECT_EQ(members().note("kim")->account, "kimacct");
    // Reports of someone who is not listed change nothing and keep nothing.
    feed(":stranger!s@h ACCOUNT acct");
    EXPECT_EQ(members().note("stranger"), nullptr);
    EXPECT_EQ(channel("#c")->state.members().size(), 2);
}

}  // namespace
}  // namespace quib::test
