#pragma once
// The panes of the main window, built as its central widget: at the top the nickname in force,
// the server with the connection state and the box for the automatic connection at start; below
// them the favourites beside the joined-channel list, and under those the status pane.  The
// window keeps the parts it talks to and connects what they do.
class QCheckBox;
class QLabel;
class QMainWindow;
class QSplitter;
class QTreeView;

namespace quib {

class FavoritesModel;
class FavoritesPane;
class JoinedChannelModel;

struct MainPanes {
    QLabel* StaticText2 = nullptr;   // the nickname in force; a click opens the nick changer
    QLabel* StaticText1 = nullptr;   // the server and the state; a click opens the connect dialog
    QCheckBox* CheckBox1 = nullptr;  // "프로그램을 시작할때 자동으로 접속시작"
    QSplitter* Splitter1 = nullptr;  // the favourites | the joined channels
    FavoritesPane* Favorites = nullptr;
    QTreeView* ChannelList = nullptr;  // the joined channels, unread ones in bold with a count
};

MainPanes buildMainPanes(QMainWindow& window, FavoritesModel& favorites,
                         JoinedChannelModel& joinedChannels);

}  // namespace quib
