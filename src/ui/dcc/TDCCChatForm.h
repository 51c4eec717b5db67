#pragma once
// The window of one DCC chat: the conversation above, a command line below.  A thin view over
// DccChat, which owns the connection and the conversation.  When the peer closes, the window
// stays with the conversation and its command line is disabled; closing the window ends the
// chat and removes its record.
#include <QWidget>
#include <cstdint>
#include <string>

#include "core/dcc/DccChat.h"
#include "core/dcc/DccChatView.h"

class QLineEdit;

namespace quib {

class DccConnectionList;
class IrcServer;
class OutputView;
class Prompter;
struct DCCSock;

class TDCCChatForm : public QWidget, public DccChatView {
    Q_OBJECT
public:
    // The command line's limit in characters.
    static constexpr int kCommandLineLength = 510;

    struct Context {
        IrcServer& server;
        DccConnectionList& records;
        Prompter& prompter;
    };
    // A top-level window (no owner) for the record's chat; nothing starts before start().
    TDCCChatForm(Context context, const DCCSock& record, QWidget* parent = nullptr);
    ~TDCCChatForm() override;

    // CHAT connects (the window stays whatever happens); SCHT listens and sends the offer, false
    // when no offer could be made.
    bool start();

    int32_t connectionId() const { return connectionId_; }
    const std::string& kind() const { return kind_; }
    DccChat& chat() { return chat_; }

    // ---- DccChatView ----
    void chatConnected() override;
    void chatEnded() override;
    void showChatError(const std::string& text, const std::string& caption) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CommandLineKeyDown();
    void FormClose();

    Context context_;
    int32_t connectionId_;
    std::string kind_;
    std::string argument_;
    std::string peerAddress_;
    std::string peerPort_;
    std::string token_;  // of a peer's passive offer
    DccChat chat_;
    OutputView* RichEdit1 = nullptr;
    QLineEdit* CommandLine = nullptr;
};

}  // namespace quib
