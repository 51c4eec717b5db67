// Leaving, hiding and focus handling of the channel window.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include "chanform_fixture.h"
#include "core/platform/Cp949.h"
#include "core/platform/NotificationSender.h"
#include "support/RecordingPrompter.h"
#include "ui/channel/OutputView.h"
#include "ui/channel/TChanOption.h"

namespace quib::test {
namespace {

using ChanFormWindowTest = ChanFormTest;

TEST_F(ChanFormWindowTest, PartAsksFirstAndOnlyHidesTheWindow) {
    TChanForm& form = session->open("#c");
    session->prompter.answers = {Answer::Cancel, Answer::Ok};
    auto* part = child<QPushButton>(form, "Part");

    size_t mark = session->mark();
    part->click();
    ASSERT_EQ(session->prompter.messages.size(), 1u);
    const RecordingPrompter::Asked& asked = session->prompter.messages[0];
    EXPECT_EQ(asked.text, cp949::fromUtf8("정말로 채널을 나갈까요?"));
    EXPECT_EQ(asked.caption, cp949::fromUtf8("채널퇴장"));
    EXPECT_EQ(asked.buttons, Buttons::OkCancel);
    EXPECT_EQ(asked.owner, &form);
    EXPECT_EQ(session->sentSince(mark), "");
    EXPECT_TRUE(form.isVisible());

    mark = session->mark();
    part->click();
    EXPECT_EQ(session->sentSince(mark), "PART #c\r\n");
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(session->mainSock.Windows().findByName("#c")->view.get(), &form);
}

TEST_F(ChanFormWindowTest, HidingStoresTheLayoutAndKeepsTheWindow) {
    TChanForm& form = session->open("#c");
    form.move(30, 40);
    child<QPushButton>(form, "Button3")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(session->settings().readInteger("#c", "WindowPosX", -1), 40);
    form.showNormal();
    form.close();  // the close box
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(session->mainSock.Windows().findByName("#c")->view.get(), &form);
    session->mainSock.ShowLine("#c", "%s\r\n", "still here");
    EXPECT_EQ(form.channel().lines().text(form.channel().lines().lineCount() - 1), "still here");
}

TEST_F(ChanFormWindowTest, FocusReturnsToTheCommandLine) {
    TChanForm& form = session->open("#c");
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* commandLine = child<QWidget>(form, "CommandLine");
    auto* nickList = child<QTreeView>(form, "NickListView");
    EXPECT_TRUE(commandLine->hasFocus());

    struct Case {
        const char* what;
        QWidget* target;
    };
    auto* pane = child<OutputView>(form, "IRCScreen");
    const Case cases[] = {{"output pane", pane->viewport()},
                          {"Bold", child<QWidget>(form, "Bold")},
                          {"Reverse", child<QWidget>(form, "Reverse")},
                          {"TextSetPanel", child<QWidget>(form, "TextSetPanel")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nickList->setFocus();
        ASSERT_FALSE(commandLine->hasFocus());
        QTest::mouseClick(c.target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_TRUE(QTest::qWaitFor([&] { return commandLine->hasFocus(); }, 1000));
    }
}

// A click ticks the box and a second one clears it, whether the box had the focus or not;
// the focus is back in the command line afterwards.
TEST_F(ChanFormWindowTest, AttributeBoxesTakeAMouseClick) {
    TChanForm& form = session->open("#c");
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QWidget* commandLine = child<QWidget>(form, "CommandLine");
    for (const char* name : {"Bold", "Underline", "Reverse", "Color"}) {
        SCOPED_TRACE(name);
        auto* box = child<QCheckBox>(form, name);
        const QPoint mark(6, box->height() / 2);  // on the tick mark
        for (bool focusOnBox : {false, true}) {
            if (focusOnBox) box->setFocus();
            const bool before = box->isChecked();
            QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, mark);
            EXPECT_NE(box->isChecked(), before);
            EXPECT_TRUE(QTest::qWaitFor([&] { return commandLine->hasFocus(); }, 1000));
        }
        EXPECT_FALSE(box->isChecked());
    }
    EXPECT_EQ(form.attributePrefix(), "");
}

// A line from someone else that names us is marked in the pane, and an inactive window asks for
// attention.
TEST_F(ChanFormWindowTest, MentionsAreHighlightedAndAskForAttention) {
    TChanForm& form = session->open("#c");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(form.isActiveWindow());
    LineStore& store = form.channel().lines();
    auto show = [&](const char* from, const char* text) {
        session->receive(":" + std::string(from) + "!u@h PRIVMSG #c :" + text + "\r\n");
        return store.highlighted(store.lineCount() - 1);
    };
    EXPECT_FALSE(show("bob", "nothing for you"));
    EXPECT_EQ(form.attentionRequests(), 0);
    EXPECT_TRUE(show("bob", "hey ME, look"));
    EXPECT_EQ(form.attentionRequests(), 1);
    EXPECT_FALSE(show("bob", "meet someone"));

    // The marked line is painted on its own background.
    auto* pane = child<OutputView>(form, "IRCScreen");
    EXPECT_TRUE(show("bob", "me again"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->lastLineInView() == store.lineCount() - 1; }));
    const QImage image = pane->viewport()->grab().toImage();
    int marked = 0;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixelColor(image.width() - 2, y) == QColor(255, 236, 160)) ++marked;
    // Two marked lines, the full width of the pane.
    EXPECT_GE(marked, 2 * pane->fontMetrics().height() - 2);

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const int asked = form.attentionRequests();
    EXPECT_TRUE(show("bob", "me?"));
    EXPECT_EQ(form.attentionRequests(), asked);
}

class RecordingNotifications : public NotificationSender {
public:
    void show(const QString& title, const QString& body, std::function<void()> clicked) override {
        shown.push_back({title, body});
        lastClicked = std::move(clicked);
    }
    std::vector<std::pair<QString, QString>> shown;
    std::function<void()> lastClicked;
};

// What people say in a channel whose window is not in front is counted (in bold) in the joined
// list until the window is looked at; a mention also goes to the desktop, and in a closed
// window, which has no taskbar entry, the main window asks for attention in its stead.
TEST_F(ChanFormWindowTest, UnseenTalkIsMarkedInTheJoinedListAndMentionsAskForAttention) {
    RecordingNotifications desktop;
    WindowAttention attention(desktop, &session->joined);
    QWidget mainWindow;
    attention.setMainWindow(&mainWindow);
    std::vector<QWidget*> asking;
    QObject::connect(&attention, &WindowAttention::attentionAsked,
                     [&](QWidget* window) { asking.push_back(window); });
    session->factory.setAttention(attention);
    // The windows go before what they report to.
    struct WindowsFirst {
        std::unique_ptr<ChanFormSession>& session;
        ~WindowsFirst() { session.reset(); }
    } windowsFirst{session};
    TChanForm& form = session->open("#c");
    session->joined.append("#other");
    if (session->joined.findExact("#c") < 0) session->joined.append("#c");
    const int row = session->joined.findExact("#c");
    auto listed = [&] {
        return session->joined.data(session->joined.index(row, 0), Qt::DisplayRole).toString();
    };
    auto unread = [&] {
        return session->joined.data(session->joined.index(row, 0), JoinedChannelModel::UnreadRole)
            .toInt();
    };
    auto say = [&](const char* text) {
        session->receive(":bob!u@h PRIVMSG #c :" + std::string(text) + "\r\n");
    };

    // The user closed the window: it stays, hidden, while the channel is joined.
    form.close();
    ASSERT_FALSE(form.isVisible());
    say("hello");
    session->receive(":carol!u@h JOIN #c\r\n");  // not talk
    EXPECT_EQ(unread(), 1);
    EXPECT_EQ(listed(), "#c (1)");
    EXPECT_TRUE(asking.empty());
    EXPECT_TRUE(desktop.shown.empty());

    say("hey me, look");
    EXPECT_EQ(unread(), 2);
    EXPECT_EQ(asking, std::vector<QWidget*>{&mainWindow});
    ASSERT_EQ(desktop.shown.size(), 1u);
    EXPECT_EQ(desktop.shown[0].first, "#c");
    EXPECT_EQ(desktop.shown[0].second, "<bob> hey me, look");
    EXPECT_TRUE(attention.hasUnreadMention());
    EXPECT_EQ(session->joined.data(session->joined.index(0, 0), JoinedChannelModel::UnreadRole),
              0);  // #other

    // The notification's click brings the window to the front; looking at it clears the marks.
    desktop.lastClicked();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(unread(), 0);
    EXPECT_EQ(listed(), "#c");
    EXPECT_FALSE(attention.hasUnreadMention());
    say("me again, while you look");
    EXPECT_EQ(unread(), 0);
    EXPECT_EQ(desktop.shown.size(), 1u);

    // Shown but behind another window: the channel's own taskbar entry asks.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    say("me?");
    EXPECT_EQ(asking.back(), &form);
    EXPECT_EQ(unread(), 1);
}

TEST_F(ChanFormWindowTest, ServerOperationsReachTheirControls) {
    TChanForm& form = session->open("#c");
    form.channel().setTopic(cp949::fromUtf8("오늘의 방제")), form.topicChanged();
    EXPECT_EQ(child<QWidget>(form, "TextTopic")->property("text").toString(), "오늘의 방제");
    form.channel().members().add("@op", Rank::Op);
    form.channel().members().add("x", Rank::Plain);
    form.membersChanged();
    EXPECT_EQ(child<QLabel>(form, "UserNumText")->text(), "2");
    EXPECT_EQ(session->mainSock.Windows().findByOutputPane(form.outputPane())->view.get(), &form);
    EXPECT_EQ(form.outputPane()->objectName(), "IRCScreen");

    typeText(child<QWidget>(form, "CommandLine"), QStringLiteral("left over"));
    form.setWindowTitle(QString());
    form.joined();
    EXPECT_EQ(child<QWidget>(form, "CommandLine")->property("plainText").toString(), "");
    EXPECT_EQ(form.windowTitle(), "#c");
}

// The connection ends while a question or the font chooser is open: the registry destroys every
// window, and the code that asked must not touch its window afterwards.
class ConnectionEndsMeanwhile : public RecordingPrompter {
public:
    explicit ConnectionEndsMeanwhile(MainSock& sock) : sock_(sock) {}
    Answer message(QObject* owner, const std::string& text, const std::string& caption,
                   Buttons buttons) override {
        RecordingPrompter::message(owner, text, caption, buttons);
        sock_.Windows().clear();
        return Answer::Ok;
    }
    std::optional<FontChoice> chooseFont(QObject*, const FontChoice&) override {
        sock_.Windows().clear();
        return FontChoice{QStringLiteral("NanumGothic"), 12};
    }

private:
    MainSock& sock_;
};

TEST_F(ChanFormWindowTest, ConnectionEndingWhileAQuestionIsOpen) {
    ConnectionEndsMeanwhile prompter(session->mainSock);
    session->factory.setPrompter(prompter);
    const size_t mark = session->mark();
    child<QPushButton>(session->open("#c"), "Part")->click();
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(session->mainSock.Windows().findByName("#c"), nullptr);

    TChanForm& form = session->open("#d");
    click(child<QLabel>(form, "SetupChanModes"));
    child<QPushButton>(form.optionDialog(), "ChangeFont")->click();
    EXPECT_TRUE(session->mainSock.Windows().empty());
    EXPECT_EQ(session->sentSince(mark), "MODE #d +b\r\n");
    EXPECT_EQ(session->settings().readString("#d", "MainFontName", "-"), "-");
}

TEST_F(ChanFormWindowTest, NickChangerButtonAsksTheMainWindow) {
    TChanForm& form = session->open("#c");
    child<QPushButton>(form, "Button1")->click();
    EXPECT_EQ(session->factory.nickChangerShown, 1);
}

}  // namespace
}  // namespace quib::test
