#pragma once
// The DCC partner chooser: the joined channels with their members as children; OK on a member
// starts a chat offer or a file offer to that nick.
#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace quib {

class IrcServer;
class Prompter;

class TDCCNickList : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Chat, File };

    // One joined channel and the captions its nick list shows ("@op", "+voiced", "plain"); no
    // members when the channel has no window.
    struct Channel {
        std::string name;
        std::vector<std::string> members;
    };

    TDCCNickList(Mode mode, const std::vector<Channel>& channels, IrcServer& server,
                 Prompter& prompter, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    // Where the chooser opens on a screen: a chat at a third of the height and two thirds of the
    // width, a file offer at a fifth of the height and centred; moved only as far as it takes to
    // keep the whole chooser on the screen.
    static QPoint placement(Mode mode, const QRect& screen, const QSize& size);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void place();
    void OKClick();
    void CANCELClick();

    Mode mode_;
    bool placed_ = false;
    IrcServer& server_;
    Prompter& prompter_;
    QLabel* Label1 = nullptr;
    QTreeWidget* ChannelList = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* CANCEL = nullptr;
};

}  // namespace quib
