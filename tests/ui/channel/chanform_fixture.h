#pragma once
// A server connection without a socket (what it sends piles up in pendingOutput()) whose
// registry creates real channel windows in a temporary installation.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/dcc/DccService.h"
#include "core/platform/IniFile.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "support/RecordingPrompter.h"
#include "support/TestApp.h"
#include "support/Widgets.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/WindowAttention.h"

namespace quib::test {

class ChanFormFactory : public ChannelWindowFactory {
public:
    ChanFormFactory(const AppPaths& paths, Prompter& prompter)
        : paths_(paths), prompter_(&prompter) {}
    void setServer(IrcServer& server) { server_ = &server; }
    // For the windows created from now on.
    void setPrompter(Prompter& prompter) { prompter_ = &prompter; }
    // For the windows created from now on.
    void setAttention(WindowAttention& attention) { attention_ = &attention; }
    int nickChangerShown = 0;

    std::unique_ptr<ChannelView> createChannelWindow(ChannelState& channel) override {
        ChannelContext context{*server_, paths_, *prompter_, [this] { ++nickChangerShown; }};
        context.attention = attention_;
        return std::make_unique<TChanForm>(channel, context);
    }

private:
    const AppPaths& paths_;
    Prompter* prompter_;
    IrcServer* server_ = nullptr;
    WindowAttention* attention_ = nullptr;
};

class ChanFormSession {
public:
    ChanFormSession()
        : factory(install.paths(), prompter),
          mainSock(SessionContext{profile, install.paths(), prompter, statusLog, joined, factory}) {
        factory.setServer(mainSock);
        mainSock.setDccHandler(&dcc);
        mainSock.setOwnNick("me");
        // What the window sends is read as it is written; the pace has tests of its own.
        mainSock.setSendInterval(std::chrono::milliseconds(0));
    }

    // A registered window for the channel, set up as the own JOIN of a new window does, and
    // shown (which it is on a later turn of the event loop) unless AutoShow keeps it hidden.
    TChanForm& open(const std::string& channel) {
        auto* form = static_cast<TChanForm*>(mainSock.Windows().add(channel)->view.get());
        form->restoreSettings();
        form->joined();
        if (form->autoShow())
            QTest::qWait(50);  // kept hidden: the turn that would show it passes all the same
        else
            EXPECT_TRUE(QTest::qWaitFor([form] { return form->isVisible(); }, 5000))
                << channel << " was never shown";
        return *form;
    }

    // A line as the server sends it (CR LF included), read as one read brings it.
    void receive(const std::string& line) { mainSock.SplitLines(line.data(), line.size()); }

    // What was sent since the mark.
    size_t mark() const { return mainSock.pendingOutput().size(); }
    std::string sentSince(size_t from) const { return mainSock.pendingOutput().substr(from); }

    IniFile settings() const { return IniFile(install.paths().settingsIni()); }

    TempInstall install;
    ConnectionProfile profile;
    RecordingPrompter prompter;
    LineStore statusLog;
    JoinedChannelModel joined;
    ChanFormFactory factory;
    MainSock mainSock;
    DccService dcc{mainSock, statusLog};
};

class ChanFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureApplication(); }
    std::unique_ptr<ChanFormSession> session = std::make_unique<ChanFormSession>();
};

// Types text as key presses carrying the characters (QTest::keyClicks knows only Latin-1).
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// A left click delivered straight to the widget (visible or not).
inline void click(QWidget* widget) {
    const QPointF at(std::min(5, widget->width() / 2),
                     widget->height() / 2);  // on a check box's mark
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

}  // namespace quib::test
