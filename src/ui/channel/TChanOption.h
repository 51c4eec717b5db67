#pragma once
// "채널옵션": topic, modes, member limit and ban list of a channel, and its window's font and
// show-on-join choice.  It only sends TOPIC and MODE lines; the mode panel follows what the
// server reports back.
#include <QDialog>
#include <QFont>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quib {

class AppPaths;
class MainSock;
class Prompter;

class TChanOption : public QDialog {
    Q_OBJECT
public:
    // The modes as the channel window shows them when the dialog opens.
    struct Modes {
        bool key = false;
        bool t = false;
        bool n = false;
        bool m = false;
        bool i = false;
        bool p = false;
        bool s = false;
        bool l = false;
    };

    TChanOption(MainSock& mainSock, const AppPaths& paths, Prompter& prompter,
                QWidget* parent = nullptr);

    // Fills the dialog for one opening.  channelFont is the window's font, borrowed.
    void prepare(const std::string& channelName, const QFont& channelFont, bool autoShow,
                 const QString& topic, const Modes& modes, const QString& limit);
    const std::string& channelName() const { return channelName_; }

    void clearBanList();
    // While entries arrive the two list buttons are disabled.
    void addBanEntry(std::string_view setter, std::string_view mask, std::string_view when);
    void endBanList();

    void SaveClick();
    void ChangeFontClick();

signals:
    // Save stored "채널에 조인할때 이창을 활성화 하지 않기"; the channel window follows it.
    void autoShowChosen(bool autoShow);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFontCaption(const QString& family, int pointSize);
    std::string modeChange() const;

    MainSock& mainSock_;
    const AppPaths& paths_;
    Prompter& prompter_;

    std::string channelName_;
    QFont channelFont_;
    bool fontChanged_ = false;
    QString chosenFamily_;
    int chosenPointSize_ = 0;
    Modes modeSnapshot_;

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
    QPushButton* Save = nullptr;
    QPushButton* Cancel = nullptr;
};

}  // namespace quib
