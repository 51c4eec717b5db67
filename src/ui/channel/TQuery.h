#pragma once
// "귓속말": the one-off private message dialog opened from a channel window's nick popup.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

class IrcServer;
class PrivateWindowList;

class TQuery : public QDialog {
    Q_OBJECT
public:
    // With `privateWindows`, what is sent is echoed in the nick's private window when it is open.
    explicit TQuery(IrcServer& server, QWidget* parent = nullptr,
                    PrivateWindowList* privateWindows = nullptr);
    // Sets targetNick and the label "보낼사람 : <nick>".
    void setTargetNick(const std::string& nick);
    const std::string& targetNick() const { return targetNick_; }

private:
    void Button1Click();
    void Button2Click();

    IrcServer& server_;
    PrivateWindowList* privateWindows_;
    std::string targetNick_;
    QLabel* Label1 = nullptr;
    QLineEdit* RichEdit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

}  // namespace quib
