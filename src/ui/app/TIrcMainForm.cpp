/*
 * Owns the core, starts its session and builds the panes, actions, menus, tray and DCC windows
 * around it. Order matters: the tray and the conversation windows come before the session, the
 * session before whatever holds it, and the panes before showConnectionStatus and InitSockExecute
 * read them. Connection state changes switch the action the first menu entry carries and refresh
 * the labels and the title. Closing hides the window to the tray unless Action1Execute asked to
 * exit. FormDestroy then tears down in dependency order and stores the layout and favourites, once
 * only, whether closeEvent or the destructor calls it.
 */
#include "ui/setup/CertificateWindowPrompter.h"
#include "ui/app/TIrcMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QTreeView>
#include <algorithm>
#include <limits>

#include "core/app/QuibCore.h"
#include "core/channel/ChannelCommands.h"
#include "core/channel/ChatLog.h"
#include "core/channel/DisplayEncoding.h"
#include "core/channel/NickListModel.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/SettingsWriteAlarm.h"
#include "core/session/ConnectionStatusText.h"
#include "core/session/StatusNotes.h"
#include "ui/app/ConversationWindows.h"
#include "ui/app/FavoritesPane.h"
#include "ui/app/TrayIcon.h"
#include "ui/app/WindowKeys.h"
#include "ui/channel/TChanForm.h"
#include "ui/channel/TDebugStatus.h"
#include "ui/channel/TPrivateForm.h"
#include "ui/dcc/DccWindows.h"
#include "ui/dialogs/TAboutForm.h"
#include "ui/dialogs/TInviteForm.h"
#include "ui/dialogs/TJoinForm.h"
#include "ui/dialogs/TNickChanger.h"
#include "ui/lists/TChannelListForm.h"
#include "ui/platform/ScreenKeeper.h"
#include "ui/platform/WindowPlacement.h"
#include "ui/setup/TIrcConnectForm.h"

namespace quib {

namespace {
// The layout used when the settings hold no value: favourites width and window size, in pixels.
constexpr int kDefaultFavoritesWidth = 100;
constexpr int kDefaultWindowWidth = 300;
constexpr int kDefaultWindowHeight = 400;
// The lowest int marks a left edge that was never stored, so a stored negative position, as on a
// screen left of the primary one, still counts as stored.
constexpr int kNotStored = std::numeric_limits<int>::min();
// "프로그램을 시작할때 자동으로 접속시작", beside the other program options.
constexpr const char* kAutoConnectKey = "AutoConnect";

// Draws the 32-pixel program icon: a navy disc with a white ring and a tail stroked on it.
QIcon programIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 0, 128));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 30, 30);
    // The Q in strokes rather than from a font: the icon alone would load a bold face.
    painter.setPen(QPen(Qt::white, 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(8.5, 7.5, 15, 15.5));
    painter.drawLine(QPointF(18.5, 19.5), QPointF(23.5, 25));
    painter.end();
    return QIcon(pixmap);
}
}  // namespace

TIrcMainForm::TIrcMainForm(std::unique_ptr<QuibCore> core, QWidget* parent)
    : QMainWindow(parent),
      ownedCore_(std::move(core)),
      core_(*ownedCore_),
      paths_(core_.paths()),
      prompter_(core_.prompter()),
      profile_(core_.profile()),
      statusLog_(core_.statusLog()),
      chatLog_(core_.chatLog()),
      joinedChannels_(core_.joinedChannels()),
      channelList_(core_.channelList()),
      favorites_(core_.favorites()) {
    setObjectName("IrcMainForm");
    new ScreenKeeper(*this);
    setWindowTitle("Quib Version Alpha1");
    setWindowIcon(programIcon());
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    setFont(font);
    setMinimumHeight(100);
    resize(342, 522);

    // Notifications follow profile_.notify as it is at each call, not as it was here.
    tray_ = new TrayNotifications(*this, joinedChannels_, [this] { return profile_.notify; });
    // The conversation windows get the tray's attention hook and a way to open the nick changer,
    // which does not exist yet; the lambda checks NickChanger when it runs.
    conversations_ = std::make_unique<ConversationWindows>(core_, tray_->attention(), [this] {
        if (NickChanger) NickChanger->showChanger();
    });
    // The conversation windows fill both roles the session needs, and the session must exist
    // before anything below takes mainSock_.
    core_.startSession(*conversations_, *conversations_);
    mainSock_ = core_.session();
    certificatePrompter_ = std::make_unique<CertificateWindowPrompter>(this);
    // The connection keeps a raw pointer to a prompter this window owns; FormDestroy clears it
    // before the window goes.
    mainSock_->connection().setCertificatePrompter(certificatePrompter_.get());
    connect(mainSock_, &MainSock::stateChanged, this,
            &TIrcMainForm::onConnectionStateChanged);
    // On the server's welcome, auto-join the favourites first, then refresh the status line.
    connect(mainSock_, &MainSock::welcomed, this, &TIrcMainForm::autoJoinFavorites);
    connect(mainSock_, &MainSock::welcomed, this, &TIrcMainForm::showConnectionStatus);
    connect(mainSock_, &MainSock::ownNickChanged, this, &TIrcMainForm::showConnectionStatus);
    connect(mainSock_, &MainSock::serverFeaturesChanged, this, &TIrcMainForm::showConnectionStatus);
    // The lambda drops the signal's arguments, which showConnectionStatus does not take.
    connect(mainSock_, &MainSock::linesWaitingChanged, this,
            [this] { showConnectionStatus(); });
    connect(mainSock_, &MainSock::reconnectCountdown, this,
            &TIrcMainForm::showConnectionStatus);
    connect(mainSock_, &MainSock::awayChanged, this, &TIrcMainForm::showConnectionStatus);
    connect(mainSock_, &MainSock::invitedTo, this, &TIrcMainForm::showInvite);
    connect(&joinedChannels_, &JoinedChannelModel::selectedChanged, this,
            [this](int row) { selectedChannelItem_ = joinedChannels_.index(row, 0); });
    // Owned by the main window, so that it opens in front of it (and is gone before it).
    NickChanger = std::make_unique<TNickChanger>(*mainSock_, this);
    // WindowKeys reads mainSock_ and DebugStatus through lambdas, so it sees null after
    // FormDestroy and sees the status window once InitSockExecute has made it.
    new WindowKeys(*this, joinedChannels_, [this] { return mainSock_; },
                   [this]() -> QWidget* { return DebugStatus.get(); });
    // The DCC windows need the session, so they are built after startSession.
    buildDcc();

    // Panes first, then actions, whose texts the menus copy, then menus, which make
    // ConnectToServer, then the tray.
    buildPanes();
    buildActions();
    buildMenus();
    buildTray();
    showConnectionStatus();
    InitSockExecute();
}

TIrcMainForm::~TIrcMainForm() {
    // Tears down if closeEvent did not; the destroyed_ flag makes a second call do nothing.
    FormDestroy();
}

void TIrcMainForm::buildPanes() {
    panes_ = buildMainPanes(*this, favorites_, joinedChannels_);
    // The filter turns clicks and keys on the two labels into the nickname and connect dialogs;
    // see eventFilter.
    panes_.StaticText2->installEventFilter(this);
    panes_.StaticText1->installEventFilter(this);
    connect(panes_.ChannelList, &QAbstractItemView::doubleClicked, this,
            &TIrcMainForm::ChannelListDblClick);
    connect(panes_.ChannelList, &QWidget::customContextMenuRequested, this,
            &TIrcMainForm::ChannelListContextMenu);
    connect(panes_.Favorites, &FavoritesPane::addRequested, this,
            &TIrcMainForm::FavoritesAddClick);
    // A favourite's join request shows the channel's window if it is open, and joins otherwise.
    connect(panes_.Favorites, &FavoritesPane::joinRequested, this, &TIrcMainForm::joinOrShow);
}

// Each action is a child of the window and lives as long as it does.
QAction* TIrcMainForm::makeAction(const char* name, const QString& caption) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    return action;
}

void TIrcMainForm::buildActions() {
    // The action list: the connection actions that ConnectToServer stands for, and the
    // entries that carry nothing but their names.
    makeAction("InitSock", "InitSock");
    ToServer = makeAction("ToServer", QStringLiteral("접속(&C)"));
    ToTray = makeAction("ToTray", QStringLiteral("트레이로 보내기(&T)"));
    for (const char* name : {"IRCStatus", "DCCSend", "DCCChat", "Join", "Part", "Op", "DeOp",
                             "Kick", "KickBan", "Ban", "SetMode"})
        makeAction(name, QString::fromLatin1(name));
    Disconnect = makeAction("Disconnect", QStringLiteral("접속끊기(&D)"));
    CancelConnect = makeAction("CancelConnect", QStringLiteral("접속취소(&C)"));
    Action1 = makeAction("Action1", QStringLiteral("프로그램 종료(&X)"));

    connect(ToServer, &QAction::triggered, this, &TIrcMainForm::ToServerExecute);
    connect(ToTray, &QAction::triggered, this, &TIrcMainForm::ToTrayExecute);
    connect(Disconnect, &QAction::triggered, this, &TIrcMainForm::DisconnectClick);
    // Cancelling reaches the session only while there is one.
    connect(CancelConnect, &QAction::triggered, this, [this] {
        if (mainSock_) mainSock_->CancelConnectExecute();
    });
    connect(Action1, &QAction::triggered, this, &TIrcMainForm::Action1Execute);
}

void TIrcMainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MainMenu");
    // As in the favourites popup, the menu lists the item and the window owns it.
    auto addItem = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* item = menu->addAction(caption);
        item->setObjectName(name);
        item->setParent(this);
        return item;
    };

    QMenu* connection = bar->addMenu(QStringLiteral("접속(&N)"));
    ConnectToServer = addItem(connection, "ConnectToServer", QStringLiteral("접속설정(&O)"));
    // The first entry starts out carrying ToServer, and carryConnectAction swaps it as the state
    // changes. A click triggers whichever action it carries at that moment.
    connectCarried_ = ToServer;
    connect(ConnectToServer, &QAction::triggered, this, [this] { connectCarried_->trigger(); });
    // The settings (download folder, font, logging, DCC) are there in every state.
    QAction* ConnectSettings =
        addItem(connection, "ConnectSettings", QStringLiteral("접속설정 바꾸기(&S)"));
    connect(ConnectSettings, &QAction::triggered, this, &TIrcMainForm::ToServerExecute);
    QAction* ConnectTray = addItem(connection, "ConnectTray", ToTray->text());
    // The tray and exit entries copy the actions' captions and forward to them, so each behaviour
    // lives in one place.
    connect(ConnectTray, &QAction::triggered, ToTray, &QAction::trigger);
    QAction* ConnectExit = addItem(connection, "ConnectExit", Action1->text());
    connect(ConnectExit, &QAction::triggered, Action1, &QAction::trigger);

    QMenu* tools = bar->addMenu(QStringLiteral("도구(&T)"));
    QAction* ToolDCCSend = addItem(tools, "ToolDCCSend", QStringLiteral("DCC 파일전송(&D)"));
    connect(ToolDCCSend, &QAction::triggered, this, &TIrcMainForm::ToolDCCSendClick);
    QAction* ToolDCCChat = addItem(tools, "ToolDCCChat", QStringLiteral("DCC 1:1 채팅(&C)"));
    connect(ToolDCCChat, &QAction::triggered, this, &TIrcMainForm::ToolDCCChatClick);
    QAction* ToolStatus = addItem(tools, "ToolStatus", QStringLiteral("IRC상태창(&S)"));
    connect(ToolStatus, &QAction::triggered, this, [this] {
        // The status window exists only from InitSockExecute until FormDestroy.
        if (!DebugStatus) return;
        DebugStatus->showNormal();
        DebugStatus->raise();
        DebugStatus->activateWindow();
    });
    QAction* N1 = addItem(tools, "N1", QStringLiteral("개설된 모든 채널목록보기(&R)"));
    connect(N1, &QAction::triggered, this, &TIrcMainForm::N1Click);

    QMenu* commands = bar->addMenu(QStringLiteral("명령(&C)"));
    QAction* CmdJoin = addItem(commands, "CmdJoin", QStringLiteral("새로운 채널에 입장(&Join)"));
    connect(CmdJoin, &QAction::triggered, this, &TIrcMainForm::CmdJoinClick);
    addItem(commands, "CommandLine", QStringLiteral("명령줄(&CommandLine)"));

    QMenu* help = bar->addMenu(QStringLiteral("도움말(&H)"));
    QAction* N2 = addItem(help, "N2", QStringLiteral("프로그램에 대하여(&A)"));
    connect(N2, &QAction::triggered, this, &TIrcMainForm::N2Click);

    ChannelListPopup = new QMenu(this);
    ChannelListPopup->setObjectName("ChannelListPopup");
    addItem(ChannelListPopup, "N3", QStringLiteral("선택한 채널에서 퇴장하기"));
    addItem(ChannelListPopup, "N4", QStringLiteral("선택한 채널의 설정(방제목, 글꼴 등)을 변경"));
    addItem(ChannelListPopup, "N5", QStringLiteral("선택한 채널의 윈도우 열기"));
    addItem(ChannelListPopup, "N6", QStringLiteral("선택한 채널의 윈도우 닫기"));
    addItem(ChannelListPopup, "N7",
            QStringLiteral("선택한 채널 윈도우의 크기와 위치를 초기화(맨 왼쪽 아래로, "
                           "크기는뭐더라..;)"));
}

void TIrcMainForm::buildTray() {
    TrayIcon* icon = &tray_->icon();
    // Reconnecting from the tray runs N8Click, which does nothing unless the connection is idle.
    connect(icon, &TrayIcon::reconnectRequested, this, &TIrcMainForm::N8Click);
    connect(icon, &TrayIcon::disconnectRequested, this, [this] {
        // Disconnects only when there is something to end; DisconnectClick still asks first while
        // connected.
        if (mainSock_ && mainSock_->state() != ConnectionState::Idle) DisconnectClick();
    });
    connect(icon, &TrayIcon::joinRequested, this, &TIrcMainForm::CmdJoinClick);
    connect(icon, &TrayIcon::channelListRequested, this, &TIrcMainForm::N1Click);
    connect(icon, &TrayIcon::openRequested, this, &TIrcMainForm::restoreFromTray);
    connect(icon, &TrayIcon::exitRequested, this, &TIrcMainForm::Action1Execute);
}

void TIrcMainForm::DisconnectClick() {
    // After FormDestroy, mainSock_ is null and the click does nothing.
    if (!mainSock_) return;
    // The same keys that connect at one time disconnect at another: a live connection is not
    // ended on one keystroke.
    if (mainSock_->state() == ConnectionState::Connected && !confirmDisconnect()) return;
    // The note goes into the status log before the session starts ending the connection.
    appendStatusNote(statusLog_, "사용자가 접속을 끊었습니다.\r\n");
    mainSock_->DisconnectExecute();
}

bool TIrcMainForm::confirmDisconnect() {
    constexpr std::string_view kAsk = "AskBeforeDisconnect";
    // Asking is on unless the key is stored as false; with it off, the answer is yes and no box
    // appears.
    if (!IniFile(paths_.settingsIni()).readBool("MyInfo", kAsk, true)) return true;
    bool dontAskAgain = false;
    const Answer answer = prompter_.askWithCheck(this, cp949::fromUtf8("서버와의 접속을 끊을까요?"),
                                                 cp949::fromUtf8("접속끊기"),
                                                 cp949::fromUtf8("다시 묻지 않기"), dontAskAgain);
    // Any answer other than Yes keeps the connection, and the check box is then ignored.
    if (answer != Answer::Yes) return false;
    // A ticked box is stored only on Yes, as 0, under the same key that the first read uses.
    if (dontAskAgain) paths_.settings().writeInteger("MyInfo", kAsk, 0);
    return true;
}

void TIrcMainForm::InitSockExecute() {
    // A new setup run clears any earlier exit request, so closing the window goes to the tray
    // again.
    exitRequested_ = false;
    IrcConnectForm = new TIrcConnectForm(
        profile_, paths_, prompter_,
        [this](const std::string& host, const std::string& port) {
            // The dialog's connect callback; it returns false when there is no session to connect
            // with.
            if (!mainSock_) return false;
            // Opened for the settings while connected: the same server keeps its connection,
            // another one replaces it.
            if (mainSock_->state() != ConnectionState::Idle) {
                // The same host and port while not idle: report success and keep the connection as
                // it is.
                if (mainSock_->serverHost() == host && mainSock_->serverPort() == port) return true;
                mainSock_->DisconnectExecute();
            }
            // Otherwise any old connection is ended first, and the result is StartConnect's.
            return mainSock_->StartConnect(host, port);
        },
        this);
    // Loaded now, and again whenever the dialog may have saved another choice.
    chatLog_.setEnabled(profile_.keepChatLog);
    applyWindowOptions();
    connect(IrcConnectForm, &QDialog::finished, this, [this] {
        chatLog_.setEnabled(profile_.keepChatLog);
        applyWindowOptions();
    });
    JoinForm = new TJoinForm(*mainSock_, this,
                             [this](std::string_view line) { statusLog_.appendDisplayLine(line); });
    // The layout is restored before the first show, so showEvent can apply the right-edge
    // alignment that restoreLayout decided on.
    restoreLayout();
    // Favourites are loaded here and saved at the end of FormDestroy.
    favorites_.load();
    DebugStatus = std::make_unique<TDebugStatus>(statusLog_, *mainSock_);
    DebugStatus->setPrivateWindows(mainSock_->privateWindows());
    DebugStatus->show();
    // The socket is created last, after the status window and the dialogs that use the session are
    // made.
    mainSock_->CreateSocket();

    panes_.CheckBox1->setChecked(
        IniFile(paths_.settingsIni()).readBool("MyInfo", kAutoConnectKey, false));
    connect(panes_.CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        // Each toggle is written at once rather than at exit.
        IniFile(paths_.settingsIni()).writeBool("MyInfo", kAutoConnectKey, on);
    });
    // Once the window is up, so a box about a failed connect has a window to belong to.
    if (panes_.CheckBox1->isChecked())
        QMetaObject::invokeMethod(this, &TIrcMainForm::autoConnect, Qt::QueuedConnection);
}

void TIrcMainForm::autoConnect() {
    // Queued, this runs later, and a connection started in the meantime is left alone.
    if (!mainSock_ || mainSock_->state() != ConnectionState::Idle) return;
    // When connectWithSavedProfile returns false, only a note goes to the status log.
    if (IrcConnectForm->connectWithSavedProfile()) return;
    statusLog_.appendRaw(
        cp949::fromUtf8("자동 접속: 저장된 접속설정이 없어 접속하지 않았습니다. "
                        "\"접속설정\"에서 서버와 닉네임을 정하고 \"접속시작\"을 눌러 주세요.\r\n"));
}

void TIrcMainForm::restoreLayout() {
    const IniFile settings(paths_.settingsIni());
    const int favoritesWidth =
        settings.readInteger("MyInfo", "FavoritesWidth", kDefaultFavoritesWidth);
    const int width = settings.readInteger("MyInfo", "WindowWidth", kDefaultWindowWidth);
    const int height = settings.readInteger("MyInfo", "WindowHeight", kDefaultWindowHeight);
    // Stored files keep the top edge under "WindowPosX" and the left edge under "WindowPosY".
    const int top = settings.readInteger("MyInfo", "WindowPosX", 0);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window's own width stands in, so the left edge comes out as 0.
    const int screenWidth = screen ? screen->geometry().width() : width;
    int left = settings.readInteger("MyInfo", "WindowPosY", kNotStored);
    alignToRightEdge_ = left == kNotStored;
    // No stored left edge: start flush with the screen's right edge. A 1920-wide screen and a
    // 300-wide window give a left edge of 1620; showEvent then adjusts it for the frame and the
    // work area.
    if (alignToRightEdge_) left = screenWidth - width;
    resize(width, height);
    move(left, top);
    // The channel list gets the rest of the stored width, never less than 1. Width 300 with
    // favourites 100 gives {100, 200}; favourites 400 gives {400, 1}.
    panes_.Splitter1->setSizes({favoritesWidth, std::max(1, width - favoritesWidth)});
}

void TIrcMainForm::FormDestroy() {
    // Called from closeEvent and from the destructor; only the first call tears down.
    if (destroyed_) return;
    destroyed_ = true;
    // The DCC chooser and the channel list window go first, since both hold the session.
    DccNickChooser.reset();
    ChannelListForm.reset();
    releaseDcc();
    // The others read our QUIT, not a lost connection.
    if (mainSock_) mainSock_->quitForExit();
    // The prompter belongs to this window, so the connection must not keep pointing at it.
    if (mainSock_) mainSock_->connection().setCertificatePrompter(nullptr);
    // The channel windows store their layout while the session takes them down.
    mainSock_ = nullptr;
    // endSession runs with mainSock_ already null, so any handler that checks it during teardown
    // does nothing.
    core_.endSession();
    // The nick changer and the status window go after the session they were built on has ended.
    NickChanger.reset();
    DebugStatus.reset();

    IniFile settings = paths_.settings();
    // Taken from the live geometry: the favourites width for restoreLayout's split, and the
    // position swapped the way restoreLayout reads it.
    settings.writeInteger("MyInfo", "FavoritesWidth", panes_.Favorites->width());
    settings.writeInteger("MyInfo", "WindowPosX", y());
    settings.writeInteger("MyInfo", "WindowPosY", x());
    settings.writeInteger("MyInfo", "WindowWidth", width());
    settings.writeInteger("MyInfo", "WindowHeight", height());
    favorites_.save();
}

void TIrcMainForm::closeEvent(QCloseEvent* event) {
    // Closing without Action1Execute only hides the window to the tray, and the program keeps
    // running.
    if (!exitRequested_) {
        event->ignore();
        ToTrayExecute();
        // Once a run: a user who closed the window learns where the program went and how to
        // end it.
        tray_->tellKeptRunning([this] { restoreFromTray(); });
        return;
    }
    event->accept();
    // The tray icon is hidden at once, before any teardown.
    tray_->icon().hide();
    // Inside a nested event loop (a message box that a server-line handler opened) the
    // connection and its windows are still in use further up the stack: end the loops first and
    // let the destructor release them.
    if (QThread::currentThread()->loopLevel() > 1) {
        // Teardown waits for the destructor, but programEnded goes out now.
        emit programEnded();
        return;
    }
    FormDestroy();
    emit programEnded();
}

void TIrcMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (alignToRightEdge_) {
        alignToRightEdge_ = false;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // The frame's right edge goes to the work area's right edge. An area whose right is
            // 1919 and a frame 316 wide give x 1604. The flag is already cleared, so a later show
            // keeps wherever the user put the window.
            move(area.right() + 1 - frameGeometry().width(), y());
        }
    }
    // Whole on the screen, whatever the stored place and size (the frame counted).
    placement::keepOnScreen(*this);
}

void TIrcMainForm::Action1Execute() {
    // The flag tells closeEvent that this close ends the program.
    exitRequested_ = true;
    close();
}

void TIrcMainForm::endSession() {
    // Ending the session from outside goes the same way as the exit menu entry.
    Action1Execute();
}

void TIrcMainForm::onConnectionStateChanged(ConnectionState state) {
    // The first menu entry follows the state: connect when idle, cancel while looking up,
    // connecting or waiting to reconnect, and disconnect when connected.
    switch (state) {
        case ConnectionState::Idle:
            carryConnectAction(ToServer);
            break;
        case ConnectionState::LookingUp:
        case ConnectionState::Connecting:
        case ConnectionState::ReconnectWait:  // "접속취소" ends the waiting too
            carryConnectAction(CancelConnect);
            // Channel windows are made ready for drawing whenever a connection is on its way.
            conversations_->prepareChannelWindowDrawing();
            break;
        case ConnectionState::Connected:
            carryConnectAction(Disconnect);
            break;
    }
    showConnectionStatus();
}

void TIrcMainForm::showInvite(const QByteArray& nick, const QByteArray& channel,
                              const QByteArray& line) {
    // The raw line is shown as it came, in the window the user has in front.
    const std::string_view shown(line.constData(), size_t(line.size()));
    // Where the user looks: the channel or conversation window in front, else the status window.
    QWidget* front = QApplication::activeWindow();
    if (auto* channelWindow = qobject_cast<TChanForm*>(front))
        channelWindow->channel().showLine(shown);
    else if (auto* conversation = qobject_cast<TPrivateForm*>(front))
        conversation->appendOwnLine(shown);
    else
        statusLog_.appendDisplayLine(shown);

    // Invite windows that were closed and deleted leave null pointers, which are dropped before
    // counting.
    std::erase_if(invites_, [](const QPointer<TInviteForm>& open) { return open.isNull(); });
    const std::string name(channel.constData(), size_t(channel.size()));
    for (const QPointer<TInviteForm>& open : invites_)
        if (open->channel() == name) return;
    // Once kMaxInviteWindows are open, or without a session, the invite stays a line only.
    if (invites_.size() >= kMaxInviteWindows || !mainSock_) return;
    const QString text =
        DisplayEncoding::toUnicode(std::string_view(nick.constData(), size_t(nick.size()))) +
        QStringLiteral(" 님이 ") + DisplayEncoding::toUnicode(name) +
        QStringLiteral(" 채널로 초대하셨습니다.");
    // The window is a child of the main window, and the QPointer notices when it is gone.
    auto* invite = new TInviteForm(text, name, *mainSock_, this);
    invites_.push_back(invite);
    invite->show();
}

void TIrcMainForm::showConnectionStatus() {
    if (!mainSock_) return;
    // The nickname label is refreshed on every status change, not only on nick changes.
    panes_.StaticText2->setText(DisplayEncoding::toUnicode(nickStatusText(mainSock_->OwnNick())));
    QString state = cp949::toUnicode(connectionStatusText(
        mainSock_->state(), profile_.serverAddress, profile_.serverPort,
        mainSock_->reconnectSecondsLeft(), mainSock_->registered(), mainSock_->away()));
    // The network the server says it belongs to, while connected to it.
    const std::string& network = mainSock_->features()->network();
    // The network is shown only when the server named one and the state is not Idle.
    const bool showNetwork = !network.empty() && mainSock_->state() != ConnectionState::Idle;
    const QString networkName = DisplayEncoding::toUnicode(network);
    if (showNetwork) state = networkName + u' ' + state;
    // Lines the pace keeps back (a paste going out): Esc in a command line gives them up.
    if (const size_t waiting = mainSock_->linesWaiting(); waiting > 0)
        state += QStringLiteral(" · %1줄 대기 중").arg(waiting);
    panes_.StaticText1->setText(state);
    // The title carries the same network name, or else the bare program name.
    setWindowTitle(showNetwork ? QStringLiteral("Quib Version Alpha1 - ") + networkName
                               : QStringLiteral("Quib Version Alpha1"));
}

void TIrcMainForm::carryConnectAction(QAction* action) {
    // Only the pointer and the caption change; ConnectToServer's handler triggers whatever is
    // carried at click time.
    connectCarried_ = action;
    ConnectToServer->setText(action->text());
}

bool TIrcMainForm::eventFilter(QObject* watched, QEvent* event) {
    // Only the two status labels are handled here; everything else goes to the base class.
    if (watched != panes_.StaticText1 && watched != panes_.StaticText2)
        return QMainWindow::eventFilter(watched, event);
    auto* label = static_cast<QLabel*>(watched);
    bool activated = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left release inside the label counts, so pressing and dragging off it cancels, as
        // on a button.
        activated = mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return, Enter and Space activate a label that has focus, which its strong focus policy
        // lets it take.
        activated = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (!activated) return QMainWindow::eventFilter(watched, event);
    if (label == panes_.StaticText2) {
        if (NickChanger) NickChanger->showChanger();
    } else {
        ToServerExecute();
    }
    // A handled event stops here and does not reach the label.
    return true;
}

// Once FormDestroy has released the connection, the dialogs have nothing to send through.
void TIrcMainForm::ToServerExecute() {
    if (mainSock_) IrcConnectForm->exec();
}

void TIrcMainForm::ToTrayExecute() {
    tray_->sendWindowToTray();
}

void TIrcMainForm::N8Click() {
    // Connect again with the saved profile; a connection that is up or on its way stays.
    if (!mainSock_ || mainSock_->state() != ConnectionState::Idle) return;
    if (profile_.serverAddress.empty()) {
        // Not connected yet in this run: what the connect dialog saved, as the automatic
        // connection at start takes it; only with nothing saved, the dialog.
        if (!IrcConnectForm->connectWithSavedProfile()) ToServerExecute();
        return;
    }
    // Otherwise connect to the same server and port that the profile holds.
    mainSock_->StartConnect(profile_.serverAddress, profile_.serverPort);
}

void TIrcMainForm::N1Click() {
    if (!mainSock_) return;
    // The channel list window is made on first use and kept until FormDestroy.
    if (!ChannelListForm)
        ChannelListForm = std::make_unique<TChannelListForm>(
            channelList_, *mainSock_, [this](const std::string& channel) { joinOrShow(channel); });
    const bool wasOpen = ChannelListForm->isVisible();
    ChannelListForm->showNormal();
    ChannelListForm->raise();
    ChannelListForm->activateWindow();
    // Brought up again, it asks for a fresh list, unless one is on its way.
    if (!wasOpen && !channelList_.arriving()) ChannelListForm->RefreshClick();
}

void TIrcMainForm::restoreFromTray() {
    showNormal();
    raise();
    activateWindow();
}

void TIrcMainForm::CmdJoinClick() {
    if (!mainSock_) return;
    // The name field is emptied, so the dialog does not offer the last channel again.
    JoinForm->clearChannelName();
    JoinForm->exec();
}

void TIrcMainForm::N2Click() {
    // A modal box, freed as soon as it closes.
    auto* about = new TAboutForm(this);
    about->exec();
    delete about;
}

void TIrcMainForm::buildDcc() {
    DccService& dcc = *core_.dcc();
    // The service opens its windows through dccWindows_ until releaseDcc clears the opener.
    dccWindows_ = std::make_unique<DccWindows>(*mainSock_, dcc.records(), prompter_);
    dccWindows_->enableTransfers(paths_, statusLog_);
    dcc.setWindowOpener(dccWindows_.get());
}

void TIrcMainForm::applyWindowOptions() {
    // These are options the connect dialog may have changed: the session's window options first,
    // then the DCC windows' line limit taken from the session's pane limit.
    mainSock_->applyWindowOptions();
    if (dccWindows_) dccWindows_->setLineLimit(mainSock_->paneLineLimit());
}

void TIrcMainForm::releaseDcc() {
    // The DCC windows go before the session whose records and lines they use.
    if (DccService* dcc = core_.dcc()) dcc->setWindowOpener(nullptr);
    dccWindows_.reset();
}

void TIrcMainForm::ToolDCCChatClick() {
    openDccChooser(TDCCNickList::Mode::Chat);
}

void TIrcMainForm::ToolDCCSendClick() {
    openDccChooser(TDCCNickList::Mode::File);
}

void TIrcMainForm::openDccChooser(TDCCNickList::Mode mode) {
    if (!mainSock_) return;
    // One chooser at a time, in front of the main window: a new one replaces the last.
    DccNickChooser.reset();
    DccNickChooser =
        std::make_unique<TDCCNickList>(mode, dccChooserChannels(), *mainSock_, prompter_, this);
    // exec blocks until the chooser closes; it is kept until the next one replaces it or
    // FormDestroy frees it.
    DccNickChooser->exec();
}

std::vector<TDCCNickList::Channel> TIrcMainForm::dccChooserChannels() const {
    std::vector<TDCCNickList::Channel> channels;
    // One entry for each joined channel, in the model's order.
    for (int row = 0; row < joinedChannels_.count(); ++row) {
        TDCCNickList::Channel& channel = channels.emplace_back();
        channel.name = joinedChannels_.at(row);
        const Channel* joined = mainSock_->Windows().findByName(channel.name);
        // A channel without a window still gets its entry, with no members.
        if (!joined) continue;
        const NickListModel& members = joined->state.members();
        for (int member = 0; member < members.size(); ++member)
            channel.members.push_back(members.at(member).caption);
    }
    return channels;
}

void TIrcMainForm::ChannelListDblClick() {
    const QModelIndexList rows = panes_.ChannelList->selectionModel()->selectedRows();
    if (rows.isEmpty() || !mainSock_) return;
    // The double-clicked row becomes the stored selected item too.
    selectedChannelItem_ = rows.front();
    // Only an open window is shown; a channel without one does nothing.
    if (Channel* window = mainSock_->Windows().findByName(joinedChannels_.at(rows.front().row())))
        window->view->showNormal();
}

void TIrcMainForm::ChannelListContextMenu(const QPoint& pos) {
    ChannelListPopup->popup(panes_.ChannelList->viewport()->mapToGlobal(pos));
}

void TIrcMainForm::FavoritesAddClick() {
    const QModelIndexList rows = panes_.ChannelList->selectionModel()->selectedRows();
    // Exactly one joined channel must be selected, and it is added with auto-join off.
    if (rows.size() != 1) return;
    favorites_.add(joinedChannels_.at(rows.front().row()), false);
}

void TIrcMainForm::autoJoinFavorites() {
    // Channels whose window is still there (kept from a lost connection) are joined by the
    // connection itself.
    for (const std::string& channel : favorites_.autoJoinChannels())
        if (!mainSock_->Windows().findByName(channel)) joinChannel(*mainSock_, channel);
}

void TIrcMainForm::joinOrShow(const std::string& channel) {
    if (!mainSock_) return;
    // An open window is brought up instead of joining again.
    if (Channel* window = mainSock_->Windows().findByName(channel)) {
        window->view->showNormal();
        return;
    }
    // Unconnected, the line waits in the connection's queue.
    joinChannel(*mainSock_, channel);
}

}  // namespace quib
