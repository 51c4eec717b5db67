#pragma once
// "채널옵션": topic, modes, member limit and ban list of a channel, and its window's font and
// show-on-join choice.  It only sends TOPIC and MODE lines; the mode panel follows what the
// server reports back.
#include <QDialog>
#include <QFont>
#include <string>
#include <string_view>

#include "core/channel/ChannelCommands.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quib {

class AppPaths;
class ChannelCommands;
class ChannelState;
class Prompter;

class TChanOption : public QDialog {
    Q_OBJECT
public:
    TChanOption(ChannelState& channel, ChannelCommands& commands, const AppPaths& paths,
                Prompter& prompter, QWidget* parent = nullptr);

    // Fills the dialog for one opening from the channel's topic and modes.  channelFont is the
    // window's font, borrowed.
    void prepare(const QFont& channelFont, bool autoShow);
    // The ban list follows the channel's: entries added as they arrive; the two list buttons
    // are disabled while the listing arrives.
    void showBans();

    void SaveClick();
    void ChangeFontClick();
    // The ban list: lift the selected bans; put another mask in place of the selected one.
    // Either asks for the list again, so it shows what the server keeps.
    void Button1Click();
    void Button2Click();

signals:
    // Save stored "채널에 조인할때 이창을 활성화 하지 않기"; the channel window follows it.
    void autoShowChosen(bool autoShow);
    // Save with a font chosen: the channel window shows it at once.
    void fontChosen(const QFont& font);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFontCaption(const QString& family, int pointSize);
    ChannelModeChoice chosenModes() const;
    void refreshBans();

    ChannelState& channel_;
    ChannelCommands& commands_;
    const AppPaths& paths_;
    Prompter& prompter_;

    QFont channelFont_;
    bool fontChanged_ = false;
    QString chosenFamily_;
    int chosenPointSize_ = 0;
    ChannelModeChoice modeSnapshot_;

    QLineEdit* TopicEdit = nullptr;
    QCheckBox* OpOnlyTopic = nullptr;
    QCheckBox* NoExtMsg = nullptr;
    QCheckBox* Moderated = nullptr;
    QCheckBox* InviteOnly = nullptr;
    QCheckBox* Private = nullptr;
    QCheckBox* Secret = nullptr;
    QCheckBox* Limited = nullptr;
    QLineEdit* LimitEdit = nullptr;
    QTreeWidget* List = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* ChangeFont = nullptr;
    QCheckBox* AutoShow = nullptr;
    // The channel's own choice of joins and parts shown, or the program's setting.
    QComboBox* MemberLines = nullptr;
    QPushButton* Save = nullptr;
    QPushButton* Cancel = nullptr;
};

}  // namespace quib
