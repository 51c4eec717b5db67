#pragma once
// "채널 목록": every channel of the network, as the server lists it for a LIST of ours.  A
// filter box, a table that sorts by each column, and a double-click (or Enter) joins.  The rows
// live in the core's ChannelListModel; this window only shows them and asks for them.
#include <QWidget>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class QTreeView;

namespace quib {

class ChannelListModel;
class IrcServer;

class TChannelListForm : public QWidget {
    Q_OBJECT
public:
    // join: what a chosen channel becomes (a JOIN, or its window shown when joined already).
    using JoinFn = std::function<void(const std::string& channel)>;
    TChannelListForm(ChannelListModel& list, IrcServer& server, JoinFn join,
                     QWidget* parent = nullptr);

    // Asks the server for the list when we are connected; otherwise says why not.
    void RefreshClick();
    void ChannelTableActivated(const QModelIndex& index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showCount();

    ChannelListModel& list_;
    IrcServer& server_;
    JoinFn join_;
    bool offline_ = false;  // the last refresh found no connection

    QLineEdit* FilterEdit = nullptr;
    QPushButton* RefreshButton = nullptr;
    QTreeView* ChannelTable = nullptr;
    QLabel* CountLabel = nullptr;
};

}  // namespace quib
