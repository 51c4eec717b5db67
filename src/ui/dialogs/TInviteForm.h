#pragma once
// Someone invited us to a channel: a small window says who and where, and "입장" joins it.  Not
// modal and shown without taking the keyboard, so that what the user is typing elsewhere never
// answers it; it closes itself on either button.
#include <QDialog>
#include <string>

class QLabel;
class QPushButton;

namespace quib {

class IrcServer;

class TInviteForm : public QDialog {
    Q_OBJECT
public:
    // text: what the window says; channel: the channel's name as the server sent it (bytes).
    TInviteForm(const QString& text, std::string channel, IrcServer& server, QWidget* parent);

    const std::string& channel() const { return channel_; }

private:
    void JoinClick();

    std::string channel_;
    IrcServer& server_;
    QLabel* Label1 = nullptr;
    QPushButton* Join = nullptr;
    QPushButton* Close = nullptr;
};

}  // namespace quib
