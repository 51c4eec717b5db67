// The private conversation window and the list that finds it by nick.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <memory>

#include "chanform_fixture.h"
#include "core/channel/PrivateWindowList.h"
#include "core/platform/Cp949.h"
#include "support/RecordingIrcServer.h"
#include "support/SentLines.h"
#include "support/TestApp.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/TPrivateForm.h"
#include "ui/channel/TQuery.h"

namespace quib::test {
namespace {

// Builds a real TPrivateForm for each nick the list asks for, tied to the test's server and list,
// and counts every window it makes in `made`. Tests can then check that reopening a known nick
// builds nothing new.
class PrivateForms : public PrivateWindowFactory {
public:
    explicit PrivateForms(IrcServer& server) : server_(server) {}
    // Must be called before the first createPrivateWindow, because each form is built with *list_.
    void setList(PrivateWindowList& list) { list_ = &list; }
    std::unique_ptr<PrivateView> createPrivateWindow(const std::string& nick) override {
        ++made;
        return std::make_unique<TPrivateForm>(nick, server_, *list_);
    }
    int made = 0;

private:
    IrcServer& server_;
    PrivateWindowList* list_ = nullptr;
};

class PrivateFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    // The list is built from the factory and the factory needs the list, so the link is closed
    // here in the constructor, before any test opens a window.
    PrivateFormTest() { forms.setList(list); }

    // The cast holds in this fixture because the list's windows all come from PrivateForms, whose
    // createPrivateWindow only makes TPrivateForm.
    TPrivateForm& open(const std::string& nick) {
        return static_cast<TPrivateForm&>(list.open(nick));
    }
    // Reads the newest line of the form's store, so it expects at least one line to have been
    // shown.
    static QString lastLine(TPrivateForm& form) {
        return form.lineStore().text(form.lineStore().lineCount() - 1);
    }

    // Declaration order is construction order: the server comes first, then forms, which keeps a
    // reference to it, then list, which is built from forms.
    RecordingIrcServer server;
    PrivateForms forms{server};
    PrivateWindowList list{forms};
};

// Lookups ignore case, so "Bob", "bob" and "BOB" reach one window, and a rename moves the window
// to its new nick.
TEST_F(PrivateFormTest, ListFindsWindowsByNickWithoutRegardToCaseAndFollowsNickChanges) {
    PrivateView& bob = list.open("Bob");
    EXPECT_EQ(&list.open("bob"), &bob);
    EXPECT_EQ(list.find("BOB"), &bob);
    EXPECT_EQ(list.find("alice"), nullptr);
    list.rename("bob", "robert");
    EXPECT_EQ(bob.peerNick(), "robert");
    EXPECT_EQ(list.find("bob"), nullptr);
    // A window already open for the new nick keeps its talk; the old one stays as it was.
    PrivateView& kim = list.open("kim");
    list.rename("robert", "kim");
    EXPECT_EQ(bob.peerNick(), "robert");
    EXPECT_EQ(kim.peerNick(), "kim");
    // Two windows were made, for "Bob" and "kim"; the second open("bob") and the find calls
    // created none.
    EXPECT_EQ(forms.made, 2);
}

// Each entry is checked on the wire and in the window's own echo, which carries our nick "me".
TEST_F(PrivateFormTest, TypingSendsToTheNickWithTheEcho) {
    TPrivateForm& form = open("bob");
    auto* line = form.findChild<CommandLineEdit*>("CommandLine");
    ASSERT_NE(line, nullptr);
    typeText(line, QStringLiteral("안녕 bob"));
    QTest::keyClick(line, Qt::Key_Return);
    // The wire carries CP949 bytes, so the expectation encodes the same text with cp949::fromUtf8,
    // while the echo is compared as Unicode.
    EXPECT_EQ(server.sent, "PRIVMSG bob :" + cp949::fromUtf8("안녕 bob") + "\r\n");
    EXPECT_EQ(lastLine(form), QStringLiteral("<me> 안녕 bob"));

    server.sent.clear();
    // "/me" goes out as a CTCP ACTION, the text wrapped in \x01 bytes, and is echoed as "* me
    // waves".
    typeText(line, "/me waves");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(server.sent,
              "PRIVMSG bob :\x01"
              "ACTION waves\x01\r\n");
    EXPECT_EQ(lastLine(form), "* me waves");

    server.sent.clear();
    // Three hundred Hangul syllables are too long for one line and must leave as exactly two
    // PRIVMSG lines. Each must stay within 512 bytes as measured by relayedLength with our nick.
    // This entry is sent with the Button4 button instead of Return.
    typeText(line, QString(300, u'한'));
    form.findChild<QPushButton*>("Button4")->click();
    const auto lines = sentLines(server.sent);
    EXPECT_EQ(lines.size(), 2u);
    for (const std::string& sent : lines) EXPECT_LE(relayedLength("me", sent), 512u);

    server.sent.clear();
    // A slash command the window does not handle goes out raw without its slash, and the command
    // line is emptied afterwards.
    typeText(line, "/WHOIS bob");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(server.sent, "WHOIS bob\r\n");
    EXPECT_TRUE(line->toPlainText().isEmpty());
}

// "/query kim" opens and shows a window for kim. "/msg KIM" sends to the nick exactly as typed,
// yet echoes into kim's window because the lookup ignores case.
TEST_F(PrivateFormTest, QueryAndMsgReachOtherPrivateWindows) {
    TPrivateForm& bob = open("bob");
    auto* line = bob.findChild<CommandLineEdit*>("CommandLine");
    typeText(line, "/query kim");
    QTest::keyClick(line, Qt::Key_Return);
    auto* kim = static_cast<TPrivateForm*>(list.find("kim"));
    ASSERT_NE(kim, nullptr);
    EXPECT_TRUE(kim->isVisible());
    typeText(line, "/msg KIM hello");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(server.sent, "PRIVMSG KIM :hello\r\n");
    EXPECT_EQ(lastLine(*kim), "<me> hello");
    EXPECT_EQ(kim->attentionRequests(), 0);  // our own line asks for nothing
}

// "/query" from a window the user is typing in: the new window comes to the front, whole on the
// screen and ready for typing, and a second one does not cover the first.
TEST_F(PrivateFormTest, QueryBringsItsWindowToTheFrontWholeOnTheScreen) {
    TPrivateForm& bob = open("bob");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window sits 10 pixels in from the bottom-right corner of the available area, and the new
    // windows must still end up whole on the screen.
    bob.move(area.right() - bob.width() - 10, area.bottom() - bob.height() - 10);
    bob.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&bob));
    auto* line = bob.findChild<CommandLineEdit*>("CommandLine");
    for (const char* nick : {"kim", "lee"}) {
        typeText(line, QStringLiteral("/query ") + nick);
        QTest::keyClick(line, Qt::Key_Return);
        auto* opened = static_cast<TPrivateForm*>(list.find(nick));
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(opened)) << nick;
        EXPECT_TRUE(area.contains(opened->frameGeometry())) << nick;
        // Focus can reach the command line after the window turns active, so it is polled instead
        // of checked once.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return QApplication::focusWidget() == opened->findChild<CommandLineEdit*>("CommandLine");
        })) << nick;
    }
    auto* kim = static_cast<TPrivateForm*>(list.find("kim"));
    auto* lee = static_cast<TPrivateForm*>(list.find("lee"));
    // Each "/query" opens its own window, and the two must not share a top-left corner.
    EXPECT_NE(kim->frameGeometry().topLeft(), lee->frameGeometry().topLeft());
}

// The message dialog echoes into an open window ("BOB" finds bob's, whatever the case) and opens
// none for a nick without one.
TEST_F(PrivateFormTest, TheMessageDialogEchoesInTheOpenWindow) {
    TPrivateForm& bob = open("bob");
    for (const char* nick : {"BOB", "kim"}) {
        TQuery query(server, nullptr, &list);
        query.setTargetNick(nick);
        query.findChild<QLineEdit*>("RichEdit1")->setText("hi");
        query.findChild<QPushButton*>("Button1")->click();
    }
    EXPECT_EQ(server.sent, "PRIVMSG BOB :hi\r\nPRIVMSG kim :hi\r\n");
    // Exactly one line in bob's store: the echo of the "BOB" send, and nothing from the send to
    // kim.
    EXPECT_EQ(bob.lineStore().lineCount(), 1);
    EXPECT_EQ(lastLine(bob), "<me> hi");
    EXPECT_EQ(list.find("kim"), nullptr);  // the dialog opens no window
}

// Every send button reads "보내기", without leftovers of an escape.
TEST_F(PrivateFormTest, EverySendButtonReadsSend) {
    ChanFormSession session;
    TChanForm& channel = session.open("#c");
    TPrivateForm& conversation = open("bob");
    TQuery query(server, nullptr, &list);
    // The channel and private windows name their send button Button4, and the dialog names it
    // Button1.
    const std::pair<QWidget*, const char*> buttons[] = {
        {&channel, "Button4"}, {&conversation, "Button4"}, {&query, "Button1"}};
    for (const auto& [window, name] : buttons) {
        SCOPED_TRACE(window->objectName().toStdString());
        auto* button = window->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("보내기"));
    }
}

// A command line reads as a field: framed, and while empty a grey hint says what goes in it.
TEST_F(PrivateFormTest, CommandLinesAreFramedAndHintedLikeOtherFields) {
    // The conversation window is shown here so that it can be exposed and grabbed below.
    ChanFormSession session;
    TChanForm& channel = session.open("#c");
    TPrivateForm& conversation = open("bob");
    conversation.showWindow();
    for (QWidget* window :
         {static_cast<QWidget*>(&channel), static_cast<QWidget*>(&conversation)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        auto* line = window->findChild<CommandLineEdit*>("CommandLine");
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_NE(line->frameShape(), QFrame::NoFrame);
        EXPECT_GT(line->frameWidth(), 0);
        EXPECT_EQ(line->placeholderText(), QStringLiteral("메시지나 /명령을 입력하세요"));
        // The hint fits in the line and is drawn, lighter than typed text (the caret, which
        // blinks, left out of the picture).
        EXPECT_GE(line->viewport()->height(), line->fontMetrics().height());
        line->setCursorWidth(0);
        // Returns the lowest HSV value over the whole viewport picture, starting from 255, so a
        // blank picture gives 255.
        auto darkest = [&] {
            const QImage shown = line->viewport()->grab().toImage();
            int value = 255;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    value = std::min(value, shown.pixelColor(x, y).value());
            return value;
        };
        // Three pictures are taken: with the hint, with nothing at all, and with typed text. The
        // hint must be darker than blank but lighter than typed text.
        const int hint = darkest();
        line->setPlaceholderText(QString());
        const int blank = darkest();
        line->setPlainText(QStringLiteral("메시지나"));
        const int typed = darkest();
        // Puts the line back to empty with its usual hint.
        line->clear();
        line->setPlaceholderText(QStringLiteral("메시지나 /명령을 입력하세요"));
        EXPECT_LT(hint, blank) << "no hint drawn";
        EXPECT_GT(hint, typed) << "the hint is not grey";
    }
}

// While another window is active, a received message raises attentionRequests; once the form is
// active, a second message raises nothing.
TEST_F(PrivateFormTest, ReceivedLinesAskForAttentionOnlyWhileInactive) {
    TPrivateForm& form = open("bob");
    form.showWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // A separate window takes activation so that the form is inactive when the first message
    // arrives.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ChatMessage said;
    said.kind = MessageKind::Message;
    said.nick = "bob";
    said.text = "psst";
    // The \x02 bold codes in the shown line do not appear in the stored text, which reads "<bob>
    // psst".
    form.showMessage(said, "\x02<bob>\x02 psst\r\n");
    EXPECT_EQ(form.attentionRequests(), 1);
    EXPECT_EQ(lastLine(form), "<bob> psst");
    form.showNormal();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.showMessage(said, "\x02<bob>\x02 again\r\n");
    EXPECT_EQ(form.attentionRequests(), 1);
}

}  // namespace
}  // namespace quib::test
