#pragma once
// The channel key dialog: sets ("암호걸기") or removes ("암호풀기") the channel key.  Removing a
// key needs the key too, so both ways ask for it.
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

class MainSock;

class TChangePass : public QDialog {
    Q_OBJECT
public:
    explicit TChangePass(MainSock& mainSock, QWidget* parent = nullptr);

    // setting true: "채널 암호 걸기" / "암호걸기"; false: "채널 암호 풀기" / "암호풀기".
    // Clears the key field.
    void prepare(const std::string& channelName, bool setting);
    const std::string& channelName() const { return channelName_; }

    void OKClick();

private:
    MainSock& mainSock_;
    std::string channelName_;
    QLineEdit* RichEdit1 = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
};

}  // namespace quib
