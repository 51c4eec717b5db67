#pragma once
// The main window: owner of the server connection, the menus from which everything else is
// reached, the joined-channel and favourites panes, and the tray icon.  The conversation windows
// are made by its ConversationWindows, which it hands to the session.  Its close box only sends
// it to the tray; the exit commands end the program.
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "core/app/QuibCore.h"
#include "core/channel/JoinedChannelModel.h"
#include "core/channel/LineStore.h"
#include "core/lists/ChannelListModel.h"
#include "core/lists/FavoritesModel.h"
#include "core/session/MainSock.h"
#include "core/setup/ConnectionProfile.h"
#include "ui/app/MainPanes.h"
#include "ui/app/TrayIcon.h"
#include "ui/app/TrayNotifications.h"
#include "ui/dcc/TDCCNickList.h"

class QAction;
class QMenu;

namespace quib {

class CertificateWindowPrompter;
class ConversationWindows;
class WindowAttention;

class AppPaths;
class ChatLog;
class QuibCore;
class DccWindows;
class Prompter;
class SettingsWriteAlarm;
class TDebugStatus;
class TIrcConnectForm;
class TJoinForm;
class TChannelListForm;
class TInviteForm;
class TNickChanger;

class TIrcMainForm : public QMainWindow {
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
    WindowAttention& attention() { return tray_->attention(); }
    TrayIcon* trayIcon() const { return &tray_->icon(); }

    // The exit commands: the window closes and the program ends.
    void Action1Execute();
    // The desktop session is ending: the window may close now, storing its layout as on exit.
    void endSession();

signals:
    // The window has stored its layout and released the connection; the program may end.
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The underlined status labels act as links: a click, Enter or Space opens their dialog.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanes();
    void buildActions();
    void buildMenus();
    // The tray icon's commands.
    void buildTray();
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

    // The maker of the conversation windows outlives the core, whose session asks it for them.
    std::unique_ptr<ConversationWindows> conversations_;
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
    // A child of this window: it outlives the conversation windows that report to its
    // attention.
    TrayNotifications* tray_ = nullptr;
    // Open invitation windows; a few at most, one per channel: invites cost a stranger nothing.
    static constexpr size_t kMaxInviteWindows = 3;
    std::vector<QPointer<TInviteForm>> invites_;
    QPersistentModelIndex selectedChannelItem_;
    bool exitRequested_ = false;
    bool destroyed_ = false;
    // No stored left edge: once the frame is known, its right edge goes to the screen's.
    bool alignToRightEdge_ = false;

    // Windows that live as long as this one but are top-level of their own.
    std::unique_ptr<TNickChanger> NickChanger;
    std::unique_ptr<TDebugStatus> DebugStatus;
    std::unique_ptr<TDCCNickList> DccNickChooser;
    std::unique_ptr<TChannelListForm> ChannelListForm;
    // Dialogs owned by this window.
    TIrcConnectForm* IrcConnectForm = nullptr;
    TJoinForm* JoinForm = nullptr;

    MainPanes panes_;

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
};

}  // namespace quib
