#pragma once
// "닉네임 변경": sends NICK with whatever was typed.  A top-level window of its own, created once
// and shown (not modally) from the channel windows; the box keeps the last text typed.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

class IrcServer;

class TNickChanger : public QDialog {
    Q_OBJECT
public:
    explicit TNickChanger(IrcServer& server, QWidget* parent = nullptr);
    // Shows the window (not modal) and brings it to the front.
    void showChanger();

private:
    void ChangeClick();
    void CancelClick();

    IrcServer& server_;
    QLabel* Label1 = nullptr;
    QLineEdit* NickEdit = nullptr;
    QPushButton* Change = nullptr;
    QPushButton* Cancel = nullptr;
};

}  // namespace quib
