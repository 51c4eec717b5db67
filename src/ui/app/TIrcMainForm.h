#pragma once
// The main window: owner of the server connection, the menus from which everything else is
// reached, the joined-channel and favourites panes, and the tray icon.  Its close box only
// sends it to the tray; the exit commands end the program.
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/QuibCore.h"
#include "core/channel/ChannelView.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/channel/PrivateView.h"
#include "core/lists/ChannelListModel.h"
#include "core/lists/FavoritesModel.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "ui/app/TrayIcon.h"
#include "ui/dcc/TDCCNickList.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QTextEdit;
class QTreeView;

namespace quib {

class CertificateWindowPrompter;
class DBusNotificationSender;
class WindowAttention;

class AppPaths;
class ChatLog;
class QuibCore;
class DccWindows;
class FavoritesPane;
class Prompter;
class SettingsWriteAlarm;
class TDebugStatus;
class TIrcConnectForm;
class TJoinForm;
class TChannelListForm;
class TInviteForm;
class TNickChanger;

class TIrcMainForm : public QMainWindow, public ChannelWindowFactory, public PrivateWindowFactory {
    Q_OBJECT
public:
    // The window of the program the core holds; the window keeps the core until it goes.
    explicit TIrcMainForm(std::unique_ptr<QuibCore> core, QWidget* parent = nullptr);
    ~TIrcMainForm() override;

    // The server connection; null once the window has been destroyed for the end of the
    // program.
    MainSock* mainSock() const { return mainSock_; }
    QuibCore& core() { return core_; }
    ConnectionProfile& profile() { return profile_; }
    LineStore& statusLog() { return statusLog_; }
    ChatLog& chatLog() { return chatLog_; }
    JoinedChannelModel& joinedChannels() { return joinedChannels_; }
    TDebugStatus* debugStatus() const { return DebugStatus.get(); }
    TNickChanger* nickChanger() const { return NickChanger.get(); }
    DccWindows* dccWindows() const { return dccWindows_.get(); }
    // The DCC partner chooser last opened from the tools menu (null before the first).
    TDCCNickList* dccNickChooser() const { return DccNickChooser.get(); }
    bool exitRequested() const { return exitRequested_; }
    ChannelListModel& channelList() { return channelList_; }
    FavoritesModel& favorites() { return favorites_; }
    // The channel list window once it has been opened (null before).
    TChannelListForm* channelListForm() const { return ChannelListForm.get(); }
    // Notifications, the joined list's unread marks and the tray icon's mark.
    WindowAttention& attention() { return *attention_; }
    TrayIcon* trayIcon() const { return TrayIcon1; }

    // The exit commands: the window closes and the program ends.
    void Action1Execute();
    // The desktop session is ending: the window may close now, storing its layout as on exit.
    void endSession();

    // A hidden channel window for the connection's registry.
    std::unique_ptr<ChannelView> createChannelWindow(ChannelState& channel) override;
    std::unique_ptr<PrivateView> createPrivateWindow(const std::string& nick) override;

signals:
    // The window has stored its layout and released the connection; the program may end.
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The underlined status labels act as links: a click, Enter or Space opens their dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void prepareChannelWindowDrawing();

private:
    void buildPanes();
    void buildActions();
    void buildMenus();
    void buildTray();
    void buildAttention();
    // Ctrl+Tab / Ctrl+Shift+Tab and Ctrl+PgDn / Ctrl+PgUp step through the status window and
    // the channel windows in the joined list's order, Alt+1…Alt+9 bring the n-th channel
    // window, Ctrl+W closes the active window as its close button does; from every window.
    void buildWindowKeys();
    std::vector<QWidget*> steppableWindows() const;
    void stepWindow(int direction);
    void showChannelWindow(int index);
    static void bringToFront(QWidget* window);
    void InitSockExecute();
    void restoreLayout();
    void FormDestroy();

    void onConnectionStateChanged(ConnectionState state);
    void carryConnectAction(QAction* action);
    // StaticText2: the nickname in force; StaticText1: the server and the connection state.
    void showConnectionStatus();
    // An invitation to a channel: a line in the window in front, and a small window that joins.
    void showInvite(const QByteArray& nick, const QByteArray& channel, const QByteArray& line);
    void N8Click();  // the tray's "다시 접속하기"
    void N1Click();  // "개설된 모든 채널목록보기(&R)" and the tray's "채널리스트 보기"
    // "프로그램을 시작할때 자동으로 접속시작": the connect dialog's "접속시작" with what it saved.
    void autoConnect();

    void ToServerExecute();
    // "접속끊기" from the menu, the keyboard or the tray: while connected it asks first (unless
    // the user said not to), and the status window records the user's disconnect.
    void DisconnectClick();
    bool confirmDisconnect();
    void ToTrayExecute();
    void tellKeptRunningInTray();
    void restoreFromTray();
    void CmdJoinClick();
    void N2Click();
    void ToolDCCChatClick();
    void ToolDCCSendClick();

    // DCC: offers received through the connection open their windows here.
    void buildDcc();
    void releaseDcc();
    // The profile's scrollback to every pane, DCC chats included.
    void applyWindowOptions();
    void openDccChooser(TDCCNickList::Mode mode);
    // The joined channels with the members their windows list, for the partner chooser.
    std::vector<TDCCNickList::Channel> dccChooserChannels() const;

    void ChannelListDblClick();
    void ChannelListContextMenu(const QPoint& pos);
    void FavoritesAddClick();  // "<<": the selected joined channel
    void autoJoinFavorites();  // after the welcome: every favourite marked for it
    void joinOrShow(const std::string& channel);

    QAction* makeAction(const char* name, const QString& caption);

    // What the window draws, all of it the core's.
    std::unique_ptr<QuibCore> ownedCore_;
    QuibCore& core_;
    const AppPaths& paths_;
    Prompter& prompter_;
    ConnectionProfile& profile_;
    LineStore& statusLog_;
    ChatLog& chatLog_;
    JoinedChannelModel& joinedChannels_;
    ChannelListModel& channelList_;
    FavoritesModel& favorites_;
    MainSock* mainSock_ = nullptr;  // the core's session while this window lives
    // Questions about server certificates: one window at a time.
    std::unique_ptr<CertificateWindowPrompter> certificatePrompter_;
    std::unique_ptr<DccWindows> dccWindows_;
    // Children of this window: they outlive the conversation windows that report to them.
    DBusNotificationSender* notificationSender_ = nullptr;
    bool toldKeptRunning_ = false;
    // Open invitation windows; a few at most, one per channel: invites cost a stranger nothing.
    static constexpr size_t kMaxInviteWindows = 3;
    std::vector<QPointer<TInviteForm>>
        invites_;  // the first close said the program runs on in the tray
    WindowAttention* attention_ = nullptr;
    std::function<void()> balloonClicked_;  // the tray balloon last shown
    QPersistentModelIndex selectedChannelItem_;
    bool exitRequested_ = false;
    bool destroyed_ = false;
    // No stored left edge: once the frame is known, its right edge goes to the screen's.
    bool alignToRightEdge_ = false;
    bool channelDrawingPrepared_ = false;

    // Windows that live as long as this one but are top-level of their own.
    std::unique_ptr<TNickChanger> NickChanger;
    std::unique_ptr<TDebugStatus> DebugStatus;
    std::unique_ptr<TDCCNickList> DccNickChooser;
    std::unique_ptr<TChannelListForm> ChannelListForm;
    // Dialogs owned by this window.
    TIrcConnectForm* IrcConnectForm = nullptr;
    TJoinForm* JoinForm = nullptr;

    // Panes.
    QFrame* ConnectPanel = nullptr;
    QFrame* StatusWinClientArea = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QFrame* TopMiddle = nullptr;
    QSplitter* Splitter3 = nullptr;
    QSplitter* Splitter1 = nullptr;
    FavoritesPane* Favorites = nullptr;
    QFrame* ChannelPanelParentda = nullptr;
    QTreeView* ChannelList = nullptr;
    QFrame* StatusPanel = nullptr;
    QTextEdit* Status = nullptr;

    // MainAction.
    QAction* ToServer = nullptr;
    QAction* ToTray = nullptr;
    QAction* Disconnect = nullptr;
    QAction* CancelConnect = nullptr;
    QAction* Action1 = nullptr;
    // The action ConnectToServer currently stands for.
    QAction* connectCarried_ = nullptr;

    // Menus.
    QAction* ConnectToServer = nullptr;
    QMenu* ChannelListPopup = nullptr;
    TrayIcon* TrayIcon1 = nullptr;
};

}  // namespace quib
