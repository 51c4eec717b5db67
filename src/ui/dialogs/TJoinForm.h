#pragma once
// "JoinForm": asks for a channel name and sends JOIN.  Lives as long as the main window and is
// shown modally again and again.
#include <QDialog>
#include <functional>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

class IrcServer;

class TJoinForm : public QDialog {
    Q_OBJECT
public:
    // The limits of the name box (characters) and of the name sent (bytes).
    static constexpr int kMaxChannelChars = 65;
    static constexpr size_t kMaxChannelBytes = 69;

    // note: where a display line tells the user what the dialog made of the name (the status
    // window); empty: nowhere.
    explicit TJoinForm(IrcServer& server, QWidget* parent = nullptr,
                       std::function<void(std::string_view)> note = {});
    // The main menu empties the box before every showing.
    void clearChannelName();
    // The warning shown when the server's limit of channels is reached (hidden otherwise).
    QLabel* limitWarning() const { return LimitWarning; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showChannelLimit();
    void JoinClick();
    void CancelClick();

    IrcServer& server_;
    std::function<void(std::string_view)> note_;
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* LimitWarning = nullptr;
    QLineEdit* ChannelJoin = nullptr;
    QPushButton* Join = nullptr;
    QPushButton* Cancel = nullptr;
};

}  // namespace quib
