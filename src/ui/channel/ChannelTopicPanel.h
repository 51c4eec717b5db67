#pragma once
// The top of a channel window: member count, mode flags, key and limit, the topic, the two
// window buttons ("채널퇴장", "창숨기기") and the red bar that opens the channel settings.  It
// shows what the window hands it and tells the window which of its controls was used.
#include <QWidget>
#include <array>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quib {

class ChannelState;

class ChannelTopicPanel : public QWidget {
    Q_OBJECT
public:
    explicit ChannelTopicPanel(QWidget* parent = nullptr);

    void showTopic(std::string_view topic);  // CP949
    void showMemberCount(int members);
    // The flags p s m n t i, the key mark and the limit as the channel has them.
    void showModes(const ChannelState& channel);
    // The thin white bar above the topic; the window turns it off when it is activated.
    QWidget* divider() const { return Splitter1; }

signals:
    void partClicked();
    void hideClicked();
    void setupClicked();  // SetupChanModes, released inside with the left button

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildModePanel(QWidget* parent);
    QWidget* buildTopicText(QWidget* parent);
    QLabel* makeModeLabel(const char* name, const QString& caption, QWidget* parent);

    QWidget* Splitter1 = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* SetupChanModes = nullptr;
    QPushButton* Part = nullptr;
    QPushButton* Button3 = nullptr;
    QLineEdit* TextTopic = nullptr;
    QLabel* UserNumText = nullptr;
    QLabel* PassWordSetted = nullptr;
    QLabel* Limit = nullptr;
    QLabel* Limit2 = nullptr;
    QLabel* Limit3 = nullptr;
    // The flag labels p s m n t i, by letter.
    std::array<QLabel*, 26> flagLabels_{};
};

}  // namespace quib
