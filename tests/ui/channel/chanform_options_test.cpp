// The mode panel, the channel settings dialog and the channel key dialog.
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <vector>

#include "chanform_fixture.h"
#include "core/platform/Cp949.h"
#include "ui/channel/TChanOption.h"
#include "ui/channel/TChangePass.h"

namespace quib::test {
namespace {

// Each test gets a window for #c opened by the session. `session` belongs to the base fixture, so
// it already exists when `form` is initialised below. Tests reach the dialogs through the form and
// read what went out from the session's pending output.
class ChanFormOptionsTest : public ChanFormTest {
protected:
    // Clicks `opener`, which opens `dialog` modally, and runs `act` in it; closes the dialog
    // if `act` left it open.  Returns whether the dialog was still open after `act`.
    bool insideDialog(QWidget* opener, QDialog& dialog, const std::function<void()>& act) {
        // Everything after this line runs only once the click has returned. The opener must
        // therefore show the dialog without waiting for it to close, or `act` would never run
        // while the dialog is up.
        click(opener);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        act();
        // Closing a dialog that `act` left open lets the next call find it closed and open it
        // afresh. The loops below rely on this, since they reuse one dialog object for several
        // openings.
        const bool stayedOpen = dialog.isVisible();
        if (stayedOpen) dialog.reject();
        return stayedOpen;
    }

    // Opens the settings dialog, runs `act` in it and presses 설정/저장; returns what was sent
    // after the ban-list request of the opening.
    std::string saveOptions(const std::function<void(TChanOption&)>& act) {
        // The form keeps one settings dialog, so every call here opens that same object again.
        TChanOption& dialog = form.optionDialog();
        // The mark is taken before the click, so the ban-list request that the opening sends is
        // part of `sent` and can be checked.
        const size_t mark = session->mark();
        insideDialog(child<QLabel>(form, "SetupChanModes"), dialog, [&] {
            act(dialog);
            child<QPushButton>(dialog, "Save")->click();
        });
        std::string sent = session->sentSince(mark);
        const std::string request = "MODE #c +b\r\n";
        // The opening's request must come first, ahead of anything Save sends.
        EXPECT_EQ(sent.substr(0, request.size()), request);
        // If less than the request was sent, `min` keeps the start at the end of `sent`. For
        // example, with nothing sent, substr(0) yields "" and the failed check above is reported,
        // where an out-of-range start would have thrown.
        return sent.substr(std::min(request.size(), sent.size()));
    }

    // The window is already shown when each test body starts.
    TChanForm& form = session->open("#c");
};

QCheckBox* box(QWidget& dialog, const char* name) {
    return child<QCheckBox>(dialog, name);
}

// Clearing first makes the field hold exactly `text`. keyClicks carries only Latin-1, which is
// enough for the digits typed here.
void retype(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

// The sign goes before every letter. The letters come in a fixed order, t n m i p s l, with the
// limit's argument last, whatever order the boxes were changed in.
TEST_F(ChanFormOptionsTest, SaveSendsOneModeLineForWhatChanged) {
    struct Case {
        const char* what;
        std::function<void(TChanForm&)> modes;
        std::function<void(TChanOption&)> change;
        std::string sent;
    };
    // Worked case: with only n set, checking t and m and unchecking n gives +t, -n and +m. Taken
    // in the fixed order, that is "+t-n+m".
    const Case cases[] = {
        {"t and m set, n cleared",
         [](TChanForm& f) { f.channel().setFlag('n', true), f.modesChanged(); },
         [](TChanOption& d) {
             box(d, "OpOnlyTopic")->setChecked(true);
             box(d, "Moderated")->setChecked(true);
             box(d, "NoExtMsg")->setChecked(false);
         },
         "MODE #c +t-n+m\r\n"},
        {"limit text changed",
         [](TChanForm& f) { f.channel().setLimit(true, "10"), f.modesChanged(); },
         [](TChanOption& d) { retype(child<QLineEdit>(d, "LimitEdit"), "20"); },
         "MODE #c +l 20\r\n"},
        {"limit unchecked",
         [](TChanForm& f) { f.channel().setLimit(true, "10"), f.modesChanged(); },
         [](TChanOption& d) { box(d, "Limited")->setChecked(false); }, "MODE #c -l\r\n"},
        {"limit set", [](TChanForm&) {},
         [](TChanOption& d) {
             box(d, "Limited")->setChecked(true);
             retype(child<QLineEdit>(d, "LimitEdit"), "5");
         },
         "MODE #c +l 5\r\n"},
        {"every flag flipped, all in order",
         [](TChanForm& f) {
             // All five flags are set first, so unchecking each one yields a minus for each.
             for (char m : {'t', 'n', 'm', 'i', 'p'})
                 f.channel().setFlag(m, true), f.modesChanged();
         },
         [](TChanOption& d) {
             // Five flags cleared and s and l set give seven changes on one line. The limit's 7
             // comes after all the letters.
             for (const char* name :
                  {"OpOnlyTopic", "NoExtMsg", "Moderated", "InviteOnly", "Private"})
                 box(d, name)->setChecked(false);
             box(d, "Secret")->setChecked(true);
             box(d, "Limited")->setChecked(true);
             retype(child<QLineEdit>(d, "LimitEdit"), "7");
         },
         "MODE #c -t-n-m-i-p+s+l 7\r\n"},
        {"nothing changed", [](TChanForm& f) { f.channel().setFlag('s', true), f.modesChanged(); },
         [](TChanOption&) {}, ""},
    };
    // Each case starts from cleared modes, so what one case set never carries into the next.
    // modesChanged after each change is what lets the form take the new modes up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.channel().clearModes(), form.modesChanged();
        c.modes(form);
        EXPECT_EQ(saveOptions(c.change), c.sent);
    }
}

// Hiding the window does not stop the settings dialog: click delivers straight to the label, and
// the dialog still starts from the channel's modes.
TEST_F(ChanFormOptionsTest, ModesAreReadFromAHiddenWindowToo) {
    form.hide();
    form.channel().setFlag('t', true), form.modesChanged();
    EXPECT_EQ(saveOptions([](TChanOption& d) { box(d, "OpOnlyTopic")->setChecked(false); }),
              "MODE #c -t\r\n");
}

TEST_F(ChanFormOptionsTest, TopicIsSentOnlyWhenEdited) {
    // The topic is stored as CP949 bytes, the way the server sends it. The dialog shows it
    // decoded.
    form.channel().setTopic(cp949::fromUtf8("옛 방제")), form.topicChanged();
    // The stored topic is shown but left untouched, so Save sends no TOPIC line.
    EXPECT_EQ(saveOptions([](TChanOption& d) {
                  EXPECT_EQ(child<QLineEdit>(d, "TopicEdit")->text(), "옛 방제");
              }),
              "");
    EXPECT_EQ(saveOptions([](TChanOption& d) {
                  auto* topic = child<QLineEdit>(d, "TopicEdit");
                  // Moving to the end without selecting makes the typed "!" append to the topic
                  // instead of replacing it.
                  topic->end(false);
                  QTest::keyClicks(topic, "!");
              }),
              "TOPIC #c :" + cp949::fromUtf8("옛 방제!") + "\r\n");
}

// A topic typed longer than the server keeps is cut at its length, and still goes out.
TEST_F(ChanFormOptionsTest, TopicStopsAtTheServersLength) {
    // The 005 line gives the server's topic length as 10 before the dialog opens.
    const std::string isupport = ":irc.test 005 me TOPICLEN=10 :are supported\r\n";
    session->mainSock.DispatchLine(isupport.data(), isupport.size());
    // The length is counted in CP949 bytes. "abc" is 3 bytes and each Hangul syllable is 2, so
    // "abc한국어" is 9 bytes. Adding 방 would make 11, so 방 is dropped.
    EXPECT_EQ(saveOptions([](TChanOption& d) {
                  auto* topic = child<QLineEdit>(d, "TopicEdit");
                  QTest::keyClicks(topic, "abc");
                  // typeText is needed because keyClicks cannot carry Hangul.
                  typeText(topic, QStringLiteral("한국어방"));
              }),
              "TOPIC #c :abc" + cp949::fromUtf8("한국어") + "\r\n");
}

// Real clicks, not setChecked, so the dialog's answer to the user's click is what gets tested. The
// click lands near the box's mark.
TEST_F(ChanFormOptionsTest, PrivateAndSecretExcludeEachOther) {
    form.channel().setFlag('s', true), form.modesChanged();
    const std::string sent = saveOptions([](TChanOption& d) {
        QCheckBox* priv = box(d, "Private");
        QCheckBox* secret = box(d, "Secret");
        click(priv);
        EXPECT_TRUE(priv->isChecked());
        EXPECT_FALSE(secret->isChecked());
        click(secret);
        EXPECT_TRUE(secret->isChecked());
        EXPECT_FALSE(priv->isChecked());
        // The last click ends with p checked and s unchecked. Since s was set at the start, the
        // line is "+p-s".
        click(priv);
    });
    EXPECT_EQ(sent, "MODE #c +p-s\r\n");
}

TEST_F(ChanFormOptionsTest, AFontChosenIsTheWindowsAtOnceAndIsStoredForTheNextJoin) {
    // The queued choice is what the font chooser returns when ChangeFont asks.
    session->prompter.fonts.push_back(FontChoice{QStringLiteral("NanumGothic"), 14});
    const int64_t before = form.channel().lines().lineCount();
    saveOptions([](TChanOption& d) {
        child<QPushButton>(d, "ChangeFont")->click();
        // The label shows the chosen font before Save, while the dialog is still open.
        EXPECT_EQ(child<QLabel>(d, "Label1")->text(), "현재글꼴 : NanumGothic, 크기 : 14");
        box(d, "AutoShow")->setChecked(true);
    });
    // The chooser starts from the stored font, which the dialog reads with size 10 by default.
    ASSERT_EQ(session->prompter.fontInitials.size(), 1u);
    EXPECT_EQ(session->prompter.fontInitials[0].family, "굴림체");
    EXPECT_EQ(session->prompter.fontInitials[0].pointSize, 10);

    // No line asks for a restart: the pane shows the font now.
    EXPECT_EQ(form.channel().lines().lineCount(), before);
    // The settings are read back from the file, so this checks what was written to disk and not
    // only the window's state.
    IniFile ini = session->settings();
    EXPECT_EQ(ini.readInteger("#c", "MainFontSize", 0), 14);
    EXPECT_EQ(ini.readString("#c", "MainFontName", ""), "NanumGothic");
    EXPECT_TRUE(ini.readBool("#c", "AutoShow", false));
    EXPECT_TRUE(form.autoShow());
    // The line pane takes the font at once, in the same test that saw no new line added.
    const QFont shown = form.findChild<QWidget*>(QStringLiteral("IRCScreen"))->font();
    EXPECT_EQ(shown.family(), "NanumGothic");
    EXPECT_EQ(shown.pointSize(), 14);
}

// The channel's own choice of joins and parts shown applies at once, is stored in its section
// and read back when the window is made again; "기본 설정 따름" goes back to the program's.
TEST_F(ChanFormOptionsTest, TheChannelsChoiceOfJoinsAndPartsIsKept) {
    // A new window follows the program's choice, and the combo starts at index 0 for it.
    EXPECT_EQ(form.channel().memberLines(), QuietEvents::kDefaultMode);
    saveOptions([](TChanOption& d) {
        auto* choice = child<QComboBox>(d, "MemberLines");
        EXPECT_EQ(choice->currentIndex(), 0);
        // Combo index 3 is stored as 2 in the channel's section and maps to Mode::None, so the
        // index and the stored number differ.
        choice->setCurrentIndex(3);  // 숨기기
    });
    EXPECT_EQ(form.channel().memberLines(), QuietEvents::Mode::None);
    EXPECT_EQ(session->settings().readInteger("#c", "MemberLines", -1), 2);
    // After the channel's own choice is dropped, restoreSettings alone brings None back, which
    // proves it reads the MemberLines key.
    form.channel().setMemberLines(std::nullopt);
    form.restoreSettings();
    EXPECT_EQ(form.channel().memberLines(), QuietEvents::Mode::None);

    saveOptions([](TChanOption& d) {
        auto* choice = child<QComboBox>(d, "MemberLines");
        // Reopening starts at index 3, read from the channel's own choice.
        EXPECT_EQ(choice->currentIndex(), 3);
        choice->setCurrentIndex(0);
    });
    EXPECT_EQ(form.channel().ownMemberLines(), std::nullopt);
    // The default 7 cannot come back, so the key is present and holds -1 for following the
    // program's choice.
    EXPECT_EQ(session->settings().readInteger("#c", "MemberLines", 7), -1);
}

TEST_F(ChanFormOptionsTest, CancelAndAFontLeftAloneWriteNothing) {
    // A nullopt answer stands for the chooser being closed without a choice.
    session->prompter.fonts.push_back(std::nullopt);
    TChanOption& dialog = form.optionDialog();
    const size_t mark = session->mark();
    insideDialog(child<QLabel>(form, "SetupChanModes"), dialog, [&] {
        child<QPushButton>(dialog, "ChangeFont")->click();
        box(dialog, "Moderated")->setChecked(true);
        child<QPushButton>(dialog, "Cancel")->click();
    });
    // Only the opening's ban request goes out. The Moderated box checked before Cancel sends no
    // MODE.
    EXPECT_EQ(session->sentSince(mark), "MODE #c +b\r\n");
    // The "-" default coming back shows no font name was written to the section.
    EXPECT_EQ(session->settings().readString("#c", "MainFontName", "-"), "-");
}

TEST_F(ChanFormOptionsTest, LeavingTheChannelTakesTheOpenDialogWithIt) {
    // The dialog belongs to its channel's window: once the channel is left, nothing of the
    // dialog remains that could send for a channel we are no longer in.
    click(child<QLabel>(form, "SetupChanModes"));
    // A QPointer becomes null when its object is destroyed, which lets the check below see that
    // the dialog is gone.
    QPointer<TChanOption> dialog(&form.optionDialog());
    ASSERT_TRUE(dialog->isVisible());
    const size_t mark = session->mark();
    // Removing the registered window must both succeed and destroy its dialog without sending
    // anything.
    ASSERT_TRUE(session->mainSock.Windows().remove(session->mainSock.Windows().findByName("#c")));
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(session->sentSince(mark), "");
}

TEST_F(ChanFormOptionsTest, BanListFillsThenEnablesItsButtonsAndIsClearedOnOpening) {
    TChanOption& dialog = form.optionDialog();
    auto* list = child<QTreeWidget>(dialog, "List");
    // Three columns, with the mask in column 1.
    ASSERT_EQ(list->columnCount(), 3);
    EXPECT_EQ(list->headerItem()->text(1), "(닉네임!이메일@IP주소) ");
    // Bans arrive one by one. The edit and delete buttons stay disabled until endBans marks the
    // list complete.
    form.channel().addBan({"op", "*!*@bad.example", "2024-01-01"}), form.banListChanged();
    form.channel().addBan({"op", "troll!*@*", "2024-01-02"}), form.banListChanged();
    EXPECT_FALSE(child<QPushButton>(dialog, "Button1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(dialog, "Button2")->isEnabled());
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(1)->text(1), "troll!*@*");
    form.channel().endBans(), form.banListChanged();
    EXPECT_TRUE(child<QPushButton>(dialog, "Button1")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(dialog, "Button2")->isEnabled());
    // Opening the dialog empties the list. The opening asks the server for the list again, and the
    // old entries are not kept meanwhile.
    insideDialog(child<QLabel>(form, "SetupChanModes"), dialog,
                 [&] { EXPECT_EQ(list->topLevelItemCount(), 0); });
}

// Some people's clients send UTF-8: the channel's own panes, the topic bar and the ban list read
// it the way the status window does.
TEST_F(ChanFormOptionsTest, TextReceivedInUtf8ReadsRightEverywhereItIsShown) {
    // The posted events are sent so the window sees the channel's change before the checks,
    // because the channel tells its window at the end of the turn.
    auto feed = [&](const std::string& line) {
        const std::string whole = line + "\r\n";
        session->mainSock.DispatchLine(whole.data(), whole.size());
        QCoreApplication::sendPostedEvents();
    };
    auto lastLine = [&] {
        const LineStore& lines = form.channel().lines();
        return lines.text(lines.lineCount() - 1);
    };
    const std::string utf8Topic = "\xEC\x98\xA4\xEB\x8A\x98 \xF0\x9F\x98\x80";  // 오늘 😀
    feed(":bob!b@h TOPIC #c :" + utf8Topic);
    EXPECT_EQ(child<QWidget>(form, "TextTopic")->property("text").toString(), "오늘 😀");
    EXPECT_EQ(lastLine(), "*** bob 님이 방제를 '오늘 😀' 로 설정하셨습니다.");
    // The ban mask arrives as UTF-8 bytes, and the status line shows it decoded.
    feed(":bob!b@h MODE #c +b \xEB\xB0\xA5!*@*");  // 밥
    EXPECT_EQ(lastLine(), "*** bob 님이 +b 밥!*@* (을)를 설정하셨습니다. ***");
    // A CP949 topic still reads as CP949.
    feed(":bob!b@h TOPIC #c :" + cp949::fromUtf8("똠방각하"));
    EXPECT_EQ(child<QWidget>(form, "TextTopic")->property("text").toString(), "똠방각하");
    EXPECT_EQ(lastLine(), "*** bob 님이 방제를 '똠방각하' 로 설정하셨습니다.");

    TChanOption& dialog = form.optionDialog();
    // A mask stored as UTF-8 bytes is shown decoded in the dialog's list as well.
    form.channel().addBan({"op", "\xEB\xB0\xA5!*@*", "2024-01-01"}), form.banListChanged();
    auto* list = child<QTreeWidget>(dialog, "List");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "밥!*@*");
}

// The server's ban list, as it answers the request of the dialog's opening.
void listBans(ChanFormSession& session, const std::vector<std::string>& masks) {
    // Unlike the feed above, this one does not flush events after each line. The window sees the
    // list only once, after the 368 end line.
    auto feed = [&](const std::string& line) {
        const std::string whole = line + "\r\n";
        session.mainSock.DispatchLine(whole.data(), whole.size());
    };
    // One 367 line per mask, in the order given, then the 368 that ends the list.
    for (const std::string& mask : masks) feed(":irc.test 367 me #c " + mask + " op 1700000000");
    feed(":irc.test 368 me #c :End of Channel Ban List");
    // The channel tells its window at the end of the turn.
    QCoreApplication::sendPostedEvents();
}

// The mask is held as CP949 bytes. It checks that a non-ASCII mask keeps its exact bytes on the
// way back to the server.
const std::string kKoreanMask = cp949::fromUtf8("똠방각하!*@*");

// Each selected mask goes out on a line of its own, followed by a new +b request.
TEST_F(ChanFormOptionsTest, DeleteLiftsEverySelectedBanAndAsksForTheListAgain) {
    TChanOption& dialog = form.optionDialog();
    auto* list = child<QTreeWidget>(dialog, "List");
    std::string sent;
    insideDialog(child<QLabel>(form, "SetupChanModes"), dialog, [&] {
        listBans(*session, {"*!*@bad.example", "troll!*@*", kKoreanMask});
        ASSERT_EQ(list->topLevelItemCount(), 3);
        const size_t mark = session->mark();
        // Selected bottom first: the lines still go top to bottom.
        list->topLevelItem(2)->setSelected(true);
        list->topLevelItem(0)->setSelected(true);
        child<QPushButton>(dialog, "Button1")->click();
        sent = session->sentSince(mark);
        // The list empties until the server answers the new request.
        EXPECT_EQ(list->topLevelItemCount(), 0) << "the old list waits for the server's new one";

        // Nothing selected: nothing to lift.
        listBans(*session, {"troll!*@*"});
        const size_t again = session->mark();
        child<QPushButton>(dialog, "Button1")->click();
        EXPECT_EQ(session->sentSince(again), "");
    });
    EXPECT_EQ(sent,
              "MODE #c -b *!*@bad.example\r\nMODE #c -b " + kKoreanMask + "\r\nMODE #c +b\r\n");
}

// A changed mask goes out as one "-b+b old new" line, then the list is requested again.
TEST_F(ChanFormOptionsTest, EditReplacesTheSelectedMaskInOneLine) {
    struct Case {
        const char* what;
        std::optional<QString> typed;  // nothing: the question was cancelled
        std::string sent;
    };
    const std::vector<Case> cases = {
        {"a new mask", QStringLiteral("troll!*@*.example"),
         "MODE #c -b+b " + kKoreanMask + " troll!*@*.example\r\nMODE #c +b\r\n"},
        {"spaces around it", QStringLiteral("  *!*@new  "),
         "MODE #c -b+b " + kKoreanMask + " *!*@new\r\nMODE #c +b\r\n"},
        {"words after a space are no arguments", QStringLiteral("a!*@* +o me"),
         "MODE #c -b+b " + kKoreanMask + " a!*@*\r\nMODE #c +b\r\n"},
        {"cancelled", std::nullopt, ""},
        {"emptied", QString(), ""},
        {"left as it was", cp949::toUnicode(kKoreanMask), ""},
    };
    TChanOption& dialog = form.optionDialog();
    auto* list = child<QTreeWidget>(dialog, "List");
    for (const Case& c : cases) {
        std::string sent;
        insideDialog(child<QLabel>(form, "SetupChanModes"), dialog, [&] {
            listBans(*session, {"*!*@bad.example", kKoreanMask});
            // Row 1 is both selected and made current.
            list->topLevelItem(1)->setSelected(true);
            list->setCurrentItem(list->topLevelItem(1));
            // The answer is queued before the click that asks the question.
            session->prompter.texts.push_back(c.typed);
            const size_t mark = session->mark();
            child<QPushButton>(dialog, "Button2")->click();
            sent = session->sentSince(mark);
        });
        EXPECT_EQ(sent, c.sent) << c.what;
        // Asserted before back() is read, since back() on an empty vector would be undefined.
        ASSERT_FALSE(session->prompter.textQuestions.empty());
        // The question starts from the mask as it stands, Korean included.
        EXPECT_EQ(session->prompter.textQuestions.back().initial, cp949::toUnicode(kKoreanMask))
            << c.what;
    }
}

// One dialog serves both buttons. Its title and OK text follow the button that opened it.
TEST_F(ChanFormOptionsTest, KeyDialogSetsAndRemovesTheKey) {
    struct Case {
        bool keySet;
        const char* button;
        QString key;
        const char* title;
        const char* ok;
        std::string sent;
    };
    const Case cases[] = {
        {false, "SetPass", "s3cret", "채널 암호 걸기", "암호걸기", "MODE #c +k s3cret\r\n"},
        {false, "SetPass", "", "채널 암호 걸기", "암호걸기", "MODE #c +k \r\n"},
        {true, "DelPass", "s3cret", "채널 암호 풀기", "암호풀기", "MODE #c -k s3cret\r\n"},
    };
    TChangePass& dialog = form.passwordDialog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Whether a key is set decides which of the two buttons is enabled. For example, SetPass
        // is disabled once a key is set, as ModePanelFollowsTheServer shows.
        form.channel().setKeySet(c.keySet), form.modesChanged();
        const size_t mark = session->mark();
        insideDialog(child<QPushButton>(form, c.button), dialog, [&] {
            EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title));
            // The field is empty at each opening, so a key typed earlier is not offered again.
            EXPECT_TRUE(child<QLineEdit>(dialog, "RichEdit1")->text().isEmpty());
            QTest::keyClicks(child<QLineEdit>(dialog, "RichEdit1"), c.key);
            auto* ok = child<QPushButton>(dialog, "OK");
            EXPECT_EQ(ok->text(), QString::fromUtf8(c.ok));
            ok->click();
        });
        EXPECT_EQ(session->sentSince(mark), c.sent);
    }
    // The last case left the key set, so DelPass is enabled here. Cancel sends nothing.
    const size_t mark = session->mark();
    insideDialog(child<QPushButton>(form, "DelPass"), dialog,
                 [&] { child<QPushButton>(dialog, "Cancel")->click(); });
    EXPECT_EQ(session->sentSince(mark), "");
}

TEST_F(ChanFormOptionsTest, ModePanelFollowsTheServer) {
    // isHidden reflects the label's own hidden state, independent of whether its parents are
    // visible.
    auto shown = [&](const char* name) { return !child<QLabel>(form, name)->isHidden(); };
    form.channel().setKeySet(true), form.modesChanged();
    form.channel().setLimit(true, "42"), form.modesChanged();
    form.channel().setFlag('p', true), form.modesChanged();
    form.channel().setFlag('i', true), form.modesChanged();
    EXPECT_TRUE(shown("PassWordSetted"));
    EXPECT_TRUE(child<QPushButton>(form, "DelPass")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(form, "SetPass")->isEnabled());
    // A limit shows all three Limit labels, with the number itself in Limit2.
    EXPECT_TRUE(shown("Limit") && shown("Limit2") && shown("Limit3"));
    EXPECT_EQ(child<QLabel>(form, "Limit2")->text(), "42");
    EXPECT_TRUE(shown("Private") && shown("i"));
    // Only the modes that were set show their labels.
    EXPECT_FALSE(shown("Secret") || shown("t") || shown("n") || shown("m"));

    // Clearing the limit and the key hides all four of their labels and enables SetPass again.
    form.channel().setLimit(false), form.modesChanged();
    form.channel().setKeySet(false), form.modesChanged();
    EXPECT_FALSE(shown("Limit") || shown("Limit2") || shown("Limit3") || shown("PassWordSetted"));
    EXPECT_TRUE(child<QPushButton>(form, "SetPass")->isEnabled());
    // clearModes also clears p and i, which the earlier calls left set.
    form.channel().clearModes(), form.modesChanged();
    EXPECT_FALSE(shown("Private") || shown("i"));
}

}  // namespace
}  // namespace quib::test
