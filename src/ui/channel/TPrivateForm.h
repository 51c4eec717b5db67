#pragma once
// The private conversation with one nick: the output pane of a channel window (attributes,
// links, mentions) and a command line, without member list or mode panel.  Typing sends
// PRIVMSG to the nick with the local echo.  A top-level window of its own; closing it only
// hides it, and the next message from the nick shows it again.
#include <QStringList>
#include <QWidget>
#include <string>

#include "core/channel/CommandLineWindow.h"
#include "core/channel/LineStore.h"
#include "core/channel/PrivateView.h"

class QPushButton;

namespace quib {

class CommandLineEdit;
class IrcServer;
class OutputView;
class PrivateWindowList;
class WindowAttention;

class TPrivateForm : public QWidget, public PrivateView, public CommandLineWindow {
    Q_OBJECT
public:
    TPrivateForm(const std::string& nick, IrcServer& server, PrivateWindowList& privateWindows,
                 QWidget* parent = nullptr);
    ~TPrivateForm() override;

    // ---- PrivateView ----
    const std::string& peerNick() const override { return nick_; }
    void setPeerNick(const std::string& nick) override;
    void showMessage(const ChatMessage& message, std::string_view displayLine) override;
    void appendOwnLine(std::string_view displayLine) override;
    void showWindow() override;
    void showNormal() override;

    // ---- CommandLineWindow ----
    std::string messageTarget() const override { return nick_; }
    void showLine(std::string_view displayLine) override;
    void clearOutput() override;
    void openQuery(const std::string& nick) override;
    bool showInQuery(const std::string& nick, std::string_view displayLine) override;

    LineStore& lineStore() override { return store_; }
    int attentionRequests() const { return attentionRequests_; }
    // Where received lines are told while the window is not the active one (none: nowhere).
    void setAttention(WindowAttention* attention) { attention_ = attention; }

protected:
    bool event(QEvent* event) override;

private:
    void sendLines(bool slashIsCommand);
    void sendPastedLines(const QStringList& lines);
    // The first time: cascaded from the other private windows; later: kept whole on the screen.
    void placeOnFirstShow();

    std::string nick_;
    IrcServer& server_;
    PrivateWindowList& privateWindows_;
    LineStore store_;
    int attentionRequests_ = 0;
    WindowAttention* attention_ = nullptr;
    bool placed_ = false;
    OutputView* IRCScreen = nullptr;
    CommandLineEdit* CommandLine = nullptr;
    QPushButton* Button4 = nullptr;
};

}  // namespace quib
