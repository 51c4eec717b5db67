#pragma once
// The channel key dialog: sets ("암호걸기") or removes ("암호풀기") the channel key.  Removing a
// key needs the key too, so both ways ask for it.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

class ChannelCommands;

class TChangePass : public QDialog {
    Q_OBJECT
public:
    explicit TChangePass(ChannelCommands& commands, QWidget* parent = nullptr);

    // setting true: "채널 암호 걸기" / "암호걸기"; false: "채널 암호 풀기" / "암호풀기".
    // Clears the key field.
    void prepare(bool setting);

    void OKClick();

private:
    ChannelCommands& commands_;
    QLineEdit* RichEdit1 = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
};

}  // namespace quib
