// The whole program against a real IRC server: the main window offscreen, connected to ngircd,
// with scripted second clients in the channels.  Each test follows one road through every layer:
// typed text and dialogs out to the server, the server's lines back into the channel window.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include "core/channel/LineStore.h"
#include "core/platform/IniFile.h"
#include "core/session/MainSock.h"
#include "support/ConnectedMainForm.h"
#include "support/IrcTestClient.h"
#include "support/TextCodes.h"
#include "support/Widgets.h"
#include "ui/app/TIrcMainForm.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TChanOption.h"
#include "ui/channel/TChangePass.h"
#include "ui/dialogs/TJoinForm.h"
#include "ui/dialogs/TNickChanger.h"
#include "ui/setup/SetupModalDriver.h"

namespace quib::test {
namespace {

// The user chose "모두 보기" and no nick colours: every event line, in its described look.
void showEveryEventPlainly(ConnectedMainForm& app) {
    // memberLines 0 shows every join and part line, and with nick colours off, each event line
    // carries only its own colour, which the colour checks rely on.
    app.form().profile().memberLines = 0;
    app.form().profile().nickColours = false;
    // Applies the edited profile to the running session; the profile fields alone are not read
    // back here.
    app.mainSock().applyWindowOptions();
}

// Foreground colours with a full alpha byte, each line colour compared exactly in allInColour and
// styleAt.
constexpr Rgb kGreen = 0xFF009300;   // colour 3: channel events
constexpr Rgb kNavy = 0xFF00007F;    // colour 2: quits
constexpr Rgb kPurple = 0xFF9C009C;  // colour 6: actions
constexpr Rgb kRed = 0xFFFF0000;     // colour 4

// The style in force at a character of a stored line.
TextRun styleAt(const LineStore& store, int64_t line, int offset) {
    // The first run whose range [start, start + length) holds offset is returned; an offset
    // outside every run gets a default TextRun.
    for (const TextRun& run : store.runs(line))
        if (offset >= run.start && offset < run.start + run.length) return run;
    return TextRun{};
}

bool allInColour(const LineStore& store, int64_t line, Rgb colour) {
    const std::vector<TextRun> runs = store.runs(line);
    // An empty run list fails on purpose, since all_of over no runs would return true and let an
    // unstyled line pass.
    return !runs.empty() && std::all_of(runs.begin(), runs.end(), [&](const TextRun& run) {
        return run.foreground == colour;
    });
}

QString memberCount(TChanForm& window) {
    // Reads the count the user sees in the window's label, not the model's member list.
    return child<QLabel>(window, "UserNumText")->text();
}

bool listed(TChanForm& window, const std::string& nick) {
    // find gives a negative index for a nick that is not a member.
    return window.channel().members().find(nick) >= 0;
}

void sendFromCommandLine(TChanForm& window, const QString& text) {
    auto* commandLine = child<CommandLineEdit>(window, "CommandLine");
    // Characters are typed one at a time and Return is pressed, so the text goes through the
    // command line's own key handling.
    typeCharacters(commandLine, text);
    QTest::keyClick(commandLine, Qt::Key_Return);
}

bool shown(TChanForm& window, const char* label) {
    // isHidden reflects the label's own hidden flag, so this works while the window is still being
    // shown.
    return !child<QLabel>(window, label)->isHidden();
}

TEST(WholeProgramWithNgircd, RawJoinShowsColouredTalkAndPingsAreAnswered) {
    // ngircd's shortest times: after about six quiet seconds it sends PING; a client that has
    // not answered six seconds later is dropped instead of being asked again.
    ConnectedMainForm app(Ngircd::Options{.pingTimeout = 5, .pongTimeout = 5});
    ASSERT_TRUE(app.server.isRunning()) << app.server.output().toStdString();
    IrcTestClient watcher;
    ASSERT_TRUE(watcher.connectAndRegister(app.server.port(), "watcher"));
    ASSERT_TRUE(watcher.sendLine("JOIN #x"));
    ASSERT_TRUE(watcher.waitForLine("JOIN :#x").has_value());
    // The watcher joins #x before the program connects, so the channel already exists when the
    // program joins.
    ASSERT_TRUE(app.connectAs("quibapp"));
    showEveryEventPlainly(app);

    app.typeInStatusWindow("/JOIN #x");
    // A line with quibapp's prefix reaching the watcher shows the typed JOIN got through to the
    // server.
    ASSERT_TRUE(watcher.waitForLine(":quibapp!").has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window("#x") != nullptr; }, 10000));
    TChanForm& window = *app.window("#x");
    const LineStore& pane = window.channel().lines();
    EXPECT_GE(waitForLine(pane, "*** #x 채널에서 대화를시작합니다. ***"), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isVisible(); }, 5000));
    // Index 0 means #x is the first entry of the joined-channel list.
    EXPECT_EQ(app.form().joinedChannels().findExact("#x"), 0);

    // The strings are split because a hex escape takes every following hex digit: "\x034" would be
    // one character, not colour code then 4.
    ASSERT_TRUE(
        watcher.sendLine("PRIVMSG #x :hello \x03"
                         "4red\x03 world"));
    ASSERT_TRUE(
        watcher.sendLine("PRIVMSG #x :\x01"
                         "ACTION waves\x01"));
    // The action was sent after the talk, so once the action line is stored the talk line is
    // already there and findLine needs no wait.
    const int64_t action = waitForLine(pane, "* watcher waves");
    ASSERT_GE(action, 0);
    EXPECT_TRUE(allInColour(pane, action, kPurple));
    const QString talk = "<watcher> hello red world";
    const int64_t said = findLine(pane, talk);
    ASSERT_GE(said, 0);
    // The nick and its brackets are bold and the text after them is not; offsets come from the
    // plain text, such as indexOf('>') for the closing bracket.
    EXPECT_TRUE(styleAt(pane, said, 0).bold);
    EXPECT_TRUE(styleAt(pane, said, talk.indexOf('>')).bold);
    EXPECT_FALSE(styleAt(pane, said, talk.indexOf("hello")).bold);
    // The \x03 4 code colours "red" only; the closing \x03 returns "world" to the default
    // foreground.
    EXPECT_EQ(styleAt(pane, said, talk.indexOf("red")).foreground, kRed);
    EXPECT_EQ(styleAt(pane, said, talk.indexOf("world")).foreground, kDefaultForeground);

    // Two rounds of the server's PING (one after five quiet seconds, the end of the connection
    // five seconds later without an answer): still connected after them, every one was
    // answered.  The status window shows none of them.
    QElapsedTimer quiet;
    quiet.start();
    // 16 s covers more than two 6-second PING rounds; the watcher is passed in so its own PINGs
    // are answered too, with 20 s as the outer limit.
    EXPECT_TRUE(waitAnsweringPings(
        watcher, [&] { return quiet.elapsed() >= 16000; }, 20000));
    // Still connected after two rounds means every PING was answered within ngircd's five-second
    // timeout.
    EXPECT_EQ(app.mainSock().state(), ConnectionState::Connected);
    const LineStore& log = app.form().statusLog();
    // PING lines are handled silently and never written to the status log.
    for (int64_t i = 0; i < log.lineCount(); ++i)
        EXPECT_FALSE(log.text(i).startsWith("PING ")) << log.text(i).toStdString();
    sendFromCommandLine(window, "still here");
    auto after = watcher.waitForLine("PRIVMSG #x :still here");
    ASSERT_TRUE(after.has_value());
    // rfind with position 0 is true only when the line starts with the prefix, so the message must
    // carry the program's nick.
    EXPECT_EQ(after->rfind(":quibapp!", 0), 0u) << *after;
    EXPECT_TRUE(app.prompter.messages.empty());
}

TEST(WholeProgramWithNgircd, JoinDialogTalkMembershipEventsKickAndNickChange) {
    ConnectedMainForm app;
    ASSERT_TRUE(app.server.isRunning()) << app.server.output().toStdString();
    // The watcher makes the channel, so it is its operator.
    IrcTestClient watcher, guest, victim;
    ASSERT_TRUE(watcher.connectAndRegister(app.server.port(), "watcher"));
    ASSERT_TRUE(guest.connectAndRegister(app.server.port(), "guest"));
    ASSERT_TRUE(victim.connectAndRegister(app.server.port(), "victim"));
    ASSERT_TRUE(watcher.sendLine("JOIN #muse"));
    ASSERT_TRUE(watcher.waitForLine("JOIN :#muse").has_value());
    ASSERT_TRUE(app.connectAs("quibapp"));
    showEveryEventPlainly(app);

    // The handler runs once the join dialog becomes modal, types the channel and clicks Join, so
    // the trigger below returns with the dialog already done.
    WhenModal<TJoinForm> joinDialog([](TJoinForm& dialog) {
        typeCharacters(child<QLineEdit>(dialog, "ChannelJoin"), "#muse");
        child<QPushButton>(dialog, "Join")->click();
    });
    child<QAction>(app.form(), "CmdJoin")->trigger();
    // ran() shows the dialog actually opened, so the join came through the menu action.
    EXPECT_TRUE(joinDialog.ran());
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window("#muse") != nullptr; }, 10000));
    TChanForm& window = *app.window("#muse");
    const LineStore& pane = window.channel().lines();
    // Two members: the watcher, who made the channel and so holds @, and the program.
    ASSERT_TRUE(QTest::qWaitFor([&] { return memberCount(window) == "2"; }, 10000));
    EXPECT_EQ(window.channel().members().at(window.channel().members().find("watcher")).caption,
              "@watcher");
    EXPECT_EQ(window.channel().members().at(window.channel().members().find("quibapp")).caption,
              "quibapp");

    // Talk both ways, Korean included.
    sendFromCommandLine(window, "안녕 하세요");
    auto ours = watcher.waitForLine(" PRIVMSG #muse :");
    ASSERT_TRUE(ours.has_value());
    // The whole line is compared, so prefix, target and the encoded Korean text must all match
    // byte for byte.
    EXPECT_EQ(*ours, ":quibapp!~quibuser@127.0.0.1 PRIVMSG #muse :" + k("안녕 하세요") + "\r\n");
    EXPECT_GE(findLine(pane, "<quibapp> 안녕 하세요"), 0);
    ASSERT_TRUE(watcher.sendLine("PRIVMSG #muse :" + k("반가워요")));
    EXPECT_GE(waitForLine(pane, "<watcher> 반가워요"), 0);

    // who sends line; shows is the expected pane text, drawn all in colour; count is the member
    // label afterwards; present and absent name a nick to check, empty to skip.
    struct Step {
        IrcTestClient& who;
        std::string line;
        QString shows;
        Rgb colour;
        QString count;
        std::string present, absent;
    };
    const Step steps[] = {
        {guest, "JOIN #muse", "*** guest 님이 입장하셨습니다. ***", kGreen, "3", "guest", ""},
        {guest, "NICK guest2", "*** guest 님이 guest2 (으)로 닉네임을 변경하셨습니다. ***", kGreen,
         "3", "guest2", "guest"},
        // The reason shows without the colon that marks its trailing parameter.
        {guest, "PART #muse :see you", "*** guest2 님이 퇴장하셨습니다. (see you) ***", kGreen, "2",
         "", "guest2"},
        {guest, "JOIN #muse", "*** guest2 님이 입장하셨습니다. ***", kGreen, "3", "guest2", ""},
        // ngircd puts the quit message in quotes.
        {guest, "QUIT :gone", "*** guest2 님이 서버에서 접속을 끊으셨습니다. (\"gone\") ***", kNavy,
         "2", "", "guest2"},
        {victim, "JOIN #muse", "*** victim 님이 입장하셨습니다. ***", kGreen, "3", "victim", ""},
        {watcher, "KICK #muse victim :behave",
         "*** watcher 님이 victim 님을 강제로 퇴장시키셨습니다.(behave) ***", kGreen, "2", "",
         "victim"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        // Each wait starts at the pane's line count before the step, so a matching line from an
        // earlier step cannot satisfy it.
        const int64_t mark = pane.lineCount();
        ASSERT_TRUE(step.who.sendLine(step.line));
        const int64_t line = waitForLine(pane, step.shows, mark);
        ASSERT_GE(line, 0);
        EXPECT_TRUE(allInColour(pane, line, step.colour));
        // The count is drawn when the turn that brought the line ends.
        EXPECT_TRUE(QTest::qWaitFor([&] { return memberCount(window) == step.count; }, 2000))
            << memberCount(window).toStdString();
        // The model's member list must agree with the label: 3 after guest joins, still 3 after
        // the nick change, 2 after the part.
        EXPECT_EQ(window.channel().members().size(), step.count.toInt());
        if (!step.present.empty()) {
            EXPECT_TRUE(listed(window, step.present));
        }
        if (!step.absent.empty()) {
            EXPECT_FALSE(listed(window, step.absent));
        }
    }

    // Kicked: the program rejoins at once and the same window takes the channel up again.
    const int64_t beforeKick = pane.lineCount();
    ASSERT_TRUE(watcher.sendLine("KICK #muse quibapp :out"));
    const int64_t kicked =
        waitForLine(pane, "*** watcher 님이 당신을 강제로 퇴장시키셨습니다.(out) ***", beforeKick);
    ASSERT_GE(kicked, 0);
    // The channel-start line appearing after the kick line shows the automatic rejoin happened.
    EXPECT_GE(waitForLine(pane, "*** #muse 채널에서 대화를시작합니다. ***", kicked), 0);
    EXPECT_TRUE(watcher.waitForLine(":quibapp!~quibuser@127.0.0.1 JOIN :#muse").has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return memberCount(window) == "2"; }, 10000));
    // The same window object is reused for the rejoined channel instead of a new one being opened.
    EXPECT_EQ(app.window("#muse"), &window);
    // The rejoin does not add a second #muse to the joined-channel list.
    EXPECT_EQ(app.form().joinedChannels().count(), 1);
    EXPECT_EQ(app.form().joinedChannels().at(0), "#muse");

    // A new nick through the channel window's "닉네임변경" is kept in settings.ini.
    child<QPushButton>(window, "Button1")->click();
    TNickChanger& changer = *app.form().nickChanger();
    EXPECT_TRUE(changer.isVisible());
    child<QLineEdit>(changer, "NickEdit")->setText("quibnew");
    child<QPushButton>(changer, "Change")->click();
    EXPECT_GE(
        waitForLine(pane, "*** 당신의 닉네임이 quibapp 에서 quibnew (으)로 변경되었습니다. ***"),
        0);
    EXPECT_EQ(app.mainSock().OwnNick(), "quibnew");
    EXPECT_TRUE(listed(window, "quibnew"));
    EXPECT_FALSE(listed(window, "quibapp"));
    // The new nick is written to settings.ini under MyInfo/NickName.
    EXPECT_EQ(IniFile(app.install.paths().settingsIni()).readString("MyInfo", "NickName", ""),
              "quibnew");
    sendFromCommandLine(window, "renamed");
    // The next message must carry the new nick in the server's prefix.
    EXPECT_TRUE(
        watcher.waitForLine(":quibnew!~quibuser@127.0.0.1 PRIVMSG #muse :renamed").has_value());
    EXPECT_GE(findLine(pane, "<quibnew> renamed"), 0);
    EXPECT_TRUE(app.prompter.messages.empty());
}

TEST(WholeProgramWithNgircd, ModesTopicKeyAndBanListThroughTheSettingsDialogs) {
    ConnectedMainForm app;
    ASSERT_TRUE(app.server.isRunning()) << app.server.output().toStdString();
    ASSERT_TRUE(app.connectAs("quibapp"));
    showEveryEventPlainly(app);
    // First in, so the program is the channel's operator.
    app.typeInStatusWindow("/JOIN #ops");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.window("#ops") != nullptr; }, 10000));
    TChanForm& window = *app.window("#ops");
    IrcTestClient watcher;
    // The watcher connects only after the program has joined, so it enters as a plain member.
    ASSERT_TRUE(watcher.connectAndRegister(app.server.port(), "watcher"));
    ASSERT_TRUE(watcher.sendLine("JOIN #ops"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return memberCount(window) == "2"; }, 10000));
    EXPECT_EQ(window.channel().members().at(window.channel().members().find("quibapp")).caption,
              "@quibapp");
    // No mode or key is set yet, so every mode label and the key mark start hidden.
    for (const char* label : {"t", "n", "Limit", "Limit2", "Limit3", "PassWordSetted"})
        EXPECT_FALSE(shown(window, label)) << label;

    // Topic, +t, +n and a limit of 5 from the settings dialog.
    auto* setupChanModes = child<QLabel>(window, "SetupChanModes");
    // Clicking the SetupChanModes label opens the channel's option dialog.
    QTest::mouseClick(setupChanModes, Qt::LeftButton);
    TChanOption& options = window.optionDialog();
    ASSERT_TRUE(options.isVisible());
    child<QCheckBox>(options, "OpOnlyTopic")->setChecked(true);
    child<QCheckBox>(options, "NoExtMsg")->setChecked(true);
    child<QCheckBox>(options, "Limited")->setChecked(true);
    auto* limitEdit = child<QLineEdit>(options, "LimitEdit");
    // The edits are cleared before typing, since the dialog may open with values already in them.
    limitEdit->clear();
    typeCharacters(limitEdit, "5");
    auto* topicEdit = child<QLineEdit>(options, "TopicEdit");
    topicEdit->clear();
    typeCharacters(topicEdit, "모두 환영");
    child<QPushButton>(options, "Save")->click();
    EXPECT_FALSE(options.isVisible());

    auto topic = watcher.waitForLine(" TOPIC #ops :");
    ASSERT_TRUE(topic.has_value());
    // The text is compared from " TOPIC " on, skipping the sender prefix.
    EXPECT_EQ(topic->substr(topic->find(" TOPIC ")), " TOPIC #ops :" + k("모두 환영") + "\r\n");
    // Limit2 appearing shows the server's MODE reply has come back; it holds the limit number.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "Limit2"); }, 10000));
    for (const char* label : {"t", "n", "Limit", "Limit3"})
        EXPECT_TRUE(shown(window, label)) << label;
    EXPECT_EQ(child<QLabel>(window, "Limit2")->text(), "5");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return child<QLineEdit>(window, "TextTopic")->text() == "모두 환영"; }, 10000));

    // A key from the key dialog; the buttons follow the server's answer.
    auto* setPass = child<QPushButton>(window, "SetPass");
    auto* delPass = child<QPushButton>(window, "DelPass");
    setPass->click();
    TChangePass& keyDialog = window.passwordDialog();
    ASSERT_TRUE(keyDialog.isVisible());
    typeCharacters(child<QLineEdit>(keyDialog, "RichEdit1"), "sesame");
    child<QPushButton>(keyDialog, "OK")->click();
    // The server echoes the key to channel members, so the watcher sees it.
    EXPECT_TRUE(watcher.waitForLine(" MODE #ops +k sesame").has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(window, "PassWordSetted"); }, 10000));
    // Once the key is set, only removing it is offered.
    EXPECT_FALSE(setPass->isEnabled());
    EXPECT_TRUE(delPass->isEnabled());

    // A ban set from the command line comes back in the dialog's list when it opens.
    const int64_t mark = window.channel().lines().lineCount();
    sendFromCommandLine(window, "/MODE #ops +b bad!*@*");
    ASSERT_GE(waitForLine(window.channel().lines(),
                          "*** quibapp 님이 +b bad!*@* (을)를 설정하셨습니다. ***", mark),
              0);
    QTest::mouseClick(setupChanModes, Qt::LeftButton);
    ASSERT_TRUE(options.isVisible());
    // The dialog opens with what the mode panel shows.
    EXPECT_TRUE(child<QCheckBox>(options, "OpOnlyTopic")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(options, "NoExtMsg")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(options, "Moderated")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(options, "Limited")->isChecked());
    EXPECT_EQ(limitEdit->text(), "5");
    EXPECT_EQ(topicEdit->text(), "모두 환영");
    auto* bans = child<QTreeWidget>(options, "List");
    auto* deleteButton = child<QPushButton>(options, "Button1");
    // The ban list fills in only after the dialog opens, so the wait covers both the entry and the
    // delete button being enabled.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bans->topLevelItemCount() == 1 && deleteButton->isEnabled(); }, 10000));
    const QTreeWidgetItem* ban = bans->topLevelItem(0);
    EXPECT_EQ(ban->text(0), "quibapp");
    EXPECT_EQ(ban->text(1), "bad!*@*");
    // The third column is the time the ban was set: month, day, morning or afternoon, hour and
    // minute, each with one or two digits.
    EXPECT_TRUE(QRegularExpression("^\\d{1,2}월\\d{1,2}일 오[전후]\\d{1,2}시\\d{1,2}분$")
                    .match(ban->text(2))
                    .hasMatch())
        << ban->text(2).toStdString();
    EXPECT_TRUE(child<QPushButton>(options, "Button2")->isEnabled());
    // Cancel closes the dialog without sending any change.
    child<QPushButton>(options, "Cancel")->click();

    // Removing the key needs the key too.
    delPass->click();
    ASSERT_TRUE(keyDialog.isVisible());
    typeCharacters(child<QLineEdit>(keyDialog, "RichEdit1"), "sesame");
    child<QPushButton>(keyDialog, "OK")->click();
    // The key mark hides only after the server confirms the key is gone, and then the buttons swap
    // back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(window, "PassWordSetted"); }, 10000));
    EXPECT_TRUE(setPass->isEnabled());
    EXPECT_FALSE(delPass->isEnabled());
    EXPECT_TRUE(app.prompter.messages.empty());
}

}  // namespace
}  // namespace quib::test
