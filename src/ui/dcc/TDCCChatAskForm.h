#pragma once
// The chat prompt: a peer offers a one-to-one chat, and nothing connects before the user says
// yes.  A small window of its own, not modal; it answers once, by a button, by its close box
// (a no) or by the waiting time-out of a transfer (31 one-second ticks without an answer).
#include <QDialog>
#include <memory>
#include <string>

#include "core/dcc/TransferClock.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace quib {

class TDCCChatAskForm : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Accept, Decline, IgnoreForAMinute, TimedOut };

    // peerNick (CP949), the offer's address dotted and its port; ignoredForever: the state of
    // the "for ever" box.  clock: the time-out's ticks (a real timer when null).
    TDCCChatAskForm(const std::string& peerNick, const std::string& address, uint16_t port,
                    bool ignoredForever, std::unique_ptr<TransferClock> clock = nullptr);
    ~TDCCChatAskForm() override;

    // Closes without answering (the answer is known, or the offer is gone).
    void dismiss();

signals:
    void answered(int choice);  // a Choice
    void ignoreForeverToggled(bool on);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape: as the close box

private:
    void choose(Choice choice);
    void timeOutTick();

    bool done_ = false;
    int timeoutTicks_ = 0;
    std::unique_ptr<TransferClock> clock_;

    QLabel* Label1;
    QPushButton* AcceptChat;
    QPushButton* DeclineChat;
    QGroupBox* GroupBox1;
    QPushButton* Button1;
    QCheckBox* CheckBox1;
};

}  // namespace quib
