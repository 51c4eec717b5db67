/*
 * A channel window, built from a topic panel, an output view, a member list and a command area
 * held in three nested splitters. It watches a ChannelState as its observer, which calls it back
 * on new lines, topic, member, mode and ban changes and on a join. It sends through a command
 * object made for the server and channel: typed lines go through sendLines, pastes through
 * sendPaste after a question, and both end in sendChannelMessage. Three fields hold the topic,
 * command and member pane sizes; recordPanelSizes fills them when a splitter moves and
 * applyPanelSizes puts them back after every resize. Settings are read by restoreSettings and
 * written when the window is deactivated or closed.
 */
#include "ui/channel/TChanForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "core/channel/ChannelSettings.h"
#include "core/channel/ChannelState.h"
#include "core/channel/OutgoingMessage.h"
#include "core/channel/PrivateWindowList.h"
#include "core/channel/TypedLine.h"
#include "core/irc/IrcServer.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/Prompter.h"
#include "core/platform/Utf8.h"
#include "ui/channel/AwayMemberDelegate.h"
#include "ui/channel/ChannelTopicPanel.h"
#include "ui/channel/ChannelWindowControls.h"
#include "ui/channel/CommandLineEdit.h"
#include "ui/channel/FindBar.h"
#include "ui/channel/NickPopupMenu.h"
#include "ui/channel/OutputView.h"
#include "ui/channel/PasteQuestion.h"
#include "ui/channel/TChanOption.h"
#include "ui/channel/TChangePass.h"
#include "ui/channel/TQuery.h"
#include "ui/channel/WindowAttention.h"
#include "ui/platform/PlainHeaderView.h"
#include "ui/platform/WindowPlacement.h"

namespace quib {

namespace {

// Width of every splitter handle; applyPanelSizes subtracts it so that the fixed pane, the handle
// and the growing pane add up to the splitter's size.
constexpr int kHandleWidth = 3;

// Captions of ColorBox1; the entry index is the colour number of the colour codes.
constexpr const char16_t* kColourCaptions[16] = {
    u"흰색(White)",     u"검정(Black)",        u"남색(Blue)",     u"녹색(Green)",
    u"빨강(Lightred)",  u"갈색(Brown)",        u"자주색(Purple)", u"오렌지(Orange)",
    u"노란색(Yellow)",  u"연두색(Lightgreen)", u"청록색(Cyan)",   u"하늘색(Lightcyan)",
    u"파랑(Lightblue)", u"분홍(Pink)",         u"회색(Gray)",     u"연한회색(Silver)"};

QCheckBox* makeCheckBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// Drawn for ordinary and doubled screens (QT_SCALE_FACTOR=2), so that neither is a blurred
// enlargement: a grey frame one pixel of the screen wide.
QIcon drawColourSwatch(Rgb rgb) {
    QIcon icon;
    // Each ratio gets a pixmap drawn at its own size and tagged with that ratio, so the icon can
    // pick an exact match; e.g. ratio 2 draws 40x20 pixels shown as 20x10.
    for (int ratio : {1, 2, 3}) {
        QPixmap swatch(20 * ratio, 10 * ratio);
        swatch.fill(QColor::fromRgb(rgb));
        QPainter painter(&swatch);
        painter.setPen(QColor(128, 128, 128));
        // One less than the size, so the one-pixel frame lies on the last row and column inside
        // the pixmap.
        painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
        // The painter is ended before the pixmap is tagged and copied into the icon, so the
        // drawing is finished first.
        painter.end();
        swatch.setDevicePixelRatio(ratio);
        icon.addPixmap(swatch);
    }
    return icon;
}

// The colour box's sixteen swatches, drawn once: every channel window shares their pixmaps
// (180 KB a window otherwise, and a third of a millisecond to draw).  Kept to the end of the
// process, past the application object.
const QIcon& colourSwatch(int colour) {
    static const auto* swatches = [] {
        auto* icons = new std::array<QIcon, 16>;
        for (int i = 0; i < 16; ++i) (*icons)[size_t(i)] = drawColourSwatch(kIrcColours[i]);
        return icons;
    }();
    // colour must lie in 0..15; the index is not checked.
    return (*swatches)[size_t(colour)];
}

}  // namespace

// Builds from the inside out: the output frame and member list side by side, that pair above the
// command area, and the topic panel above both. The splitters are created without a parent and
// take their place when added to the next one.
TChanForm::TChanForm(ChannelState& channel, ChannelContext context, QWidget* parent)
    : QWidget(parent, Qt::Window),
      channel_(channel),
      context_(std::move(context)),
      commands_(context_.server, channel) {
    setObjectName(QStringLiteral("ChanForm"));
    // A channel window is not the application: closing the last visible one must not quit
    // while the main window sits in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(cp949::toUnicode(channel_.name()));
    fillBackground(this, Qt::white);
    QFont formFont(QStringLiteral("굴림체"));
    formFont.setPointSize(9);
    setFont(formFont);

    ChatWindow = new QFrame;
    ChatWindow->setObjectName(QStringLiteral("ChatWindow"));
    IRCScreen = new OutputView(channel_.lines(), ChatWindow);
    IRCScreen->setObjectName(QStringLiteral("IRCScreen"));
    IRCScreen->setOutputFont(formFont);
    // The find bar is attached to the output view here; the form keeps no pointer to it.
    FindBar::attach(IRCScreen);
    auto* chatLayout = new QVBoxLayout(ChatWindow);
    chatLayout->setContentsMargins(1, 1, 1, 1);
    chatLayout->addWidget(IRCScreen);
    // A left-button release over the output, after any copy of the selection, gives the focus back
    // to the command line.
    connect(IRCScreen, &OutputView::leftButtonReleased, this, &TChanForm::focusCommandLine);

    NickWindowTextWindow = new QSplitter(Qt::Horizontal);
    NickWindowTextWindow->setObjectName(QStringLiteral("NickWindowTextWindow"));
    NickWindowTextWindow->addWidget(ChatWindow);
    NickWindowTextWindow->addWidget(buildNickList());
    // Only the output side grows when the splitter grows; the member list keeps its width.
    NickWindowTextWindow->setStretchFactor(0, 1);
    NickWindowTextWindow->setStretchFactor(1, 0);

    cmdtext = new QSplitter(Qt::Vertical);
    cmdtext->setObjectName(QStringLiteral("cmdtext"));
    cmdtext->addWidget(NickWindowTextWindow);
    cmdtext->addWidget(buildCommandArea());
    cmdtext->setStretchFactor(0, 1);
    cmdtext->setStretchFactor(1, 0);

    topicTextSplitter = new QSplitter(Qt::Vertical, this);
    topicTextSplitter->setObjectName(QStringLiteral("topicTextSplitter"));
    topicTextSplitter->addWidget(buildTopicWin());
    topicTextSplitter->addWidget(cmdtext);
    topicTextSplitter->setStretchFactor(0, 0);
    topicTextSplitter->setStretchFactor(1, 1);

    for (QSplitter* splitter : {topicTextSplitter, cmdtext, NickWindowTextWindow}) {
        splitter->setHandleWidth(kHandleWidth);
        splitter->setChildrenCollapsible(false);
        // Every move of a handle records the new sizes, so that applyPanelSizes keeps them after
        // later resizes.
        connect(splitter, &QSplitter::splitterMoved, this, &TChanForm::recordPanelSizes);
    }
    ChatWindow->setMinimumSize(50, 50);
    NickListWindow->setMinimumWidth(50);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(topicTextSplitter);

    // These three fill the topic panel and the password buttons from the channel as it stands;
    // they need TopicWin, SetPass and DelPass, so they run after the panes are built and before
    // the observer is set.
    modesChanged();
    topicChanged();
    membersChanged();
    channel_.setObserver(this);
    resize(596, 400);
    // The splitters may not have their final sizes yet; resizeEvent applies the stored sizes again
    // on every later resize.
    applyPanelSizes();
}

TChanForm::~TChanForm() {
    // The observer is cleared first, so the channel calls nothing on a window that is being
    // destroyed.
    channel_.setObserver(nullptr);
    if (context_.attention) context_.attention->windowGone(*this);
    // The children go before the members they may still refer to (the dialogs, the commands).
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
}

QWidget* TChanForm::buildTopicWin() {
    TopicWin = new ChannelTopicPanel;
    connect(TopicWin, &ChannelTopicPanel::partClicked, this, &TChanForm::PartClick);
    // Hiding goes through close, which saves the settings in closeEvent.
    connect(TopicWin, &ChannelTopicPanel::hideClicked, this, &QWidget::close);
    connect(TopicWin, &ChannelTopicPanel::setupClicked, this, &TChanForm::SetupChanModesClick);
    return TopicWin;
}

QWidget* TChanForm::buildCommandArea() {
    CmdWindow = new QFrame;
    CmdWindow->setObjectName(QStringLiteral("CmdWindow"));
    CmdWindow->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    CmdWindow->setLineWidth(1);

    TextSetPanel = new QWidget(CmdWindow);
    TextSetPanel->setObjectName(QStringLiteral("TextSetPanel"));
    TextSetPanel->setFixedHeight(50);
    TextSetPanel->setMinimumWidth(1);  // a narrow window clips the controls rather than growing
    // The filter lets a click on the panel's empty space move the focus to the command line.
    TextSetPanel->installEventFilter(this);

    Bold = makeCheckBox("Bold", QStringLiteral("굵게"), TextSetPanel);
    {
        QFont font = Bold->font();
        font.setBold(true);
        Bold->setFont(font);
    }
    Underline = makeCheckBox("Underline", QStringLiteral("밑줄"), TextSetPanel);
    {
        QFont font = Underline->font();
        font.setUnderline(true);
        Underline->setFont(font);
    }
    Color = makeCheckBox("Color", QStringLiteral("색글사용"), TextSetPanel);
    Reverse = makeCheckBox("Reverse", QStringLiteral("반전"), TextSetPanel);
    // The filter on the boxes moves the focus to the command line after each release, without
    // undoing the toggle.
    for (QCheckBox* box : {Bold, Underline, Color, Reverse}) box->installEventFilter(this);
    // Each box writes one flag of composeStyle_ through a pointer to member; e.g. toggling Bold
    // sets composeStyle_.bold to the box's state.
    const std::pair<QCheckBox*, bool ComposeStyle::*> attributeBoxes[] = {
        {Bold, &ComposeStyle::bold},
        {Underline, &ComposeStyle::underline},
        {Color, &ComposeStyle::color},
        {Reverse, &ComposeStyle::reverse}};
    for (const auto& [box, attribute] : attributeBoxes)
        connect(box, &QCheckBox::toggled, this,
                [this, attribute](bool on) { composeStyle_.*attribute = on; });

    ColorBox1 = new QComboBox(TextSetPanel);
    ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
    ColorBox1->setIconSize(QSize(20, 10));
    ColorBox1->setMaxVisibleItems(8);
    // Ignored vertically, so the box takes the height its row gives it, down to the minimum of 10.
    ColorBox1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    ColorBox1->setMinimumHeight(10);
    for (int colour = 0; colour < 16; ++colour)
        ColorBox1->addItem(colourSwatch(colour), QString::fromUtf16(kColourCaptions[colour]));
    // Set before the connection is made, so this first index writes nothing back.
    ColorBox1->setCurrentIndex(composeStyle_.colorIndex);
    connect(ColorBox1, &QComboBox::currentIndexChanged, this,
            [this](int index) { composeStyle_.colorIndex = index; });
    // activated comes from a choice by the user, not from setCurrentIndex, so only a user's pick
    // moves the focus.
    connect(ColorBox1, &QComboBox::activated, this, &TChanForm::focusCommandLine);

    Button1 = squeezedButton(TextSetPanel, "Button1", QStringLiteral("닉네임변경"));
    Button2 = squeezedButton(TextSetPanel, "Button2", QStringLiteral("스타일리셋"));
    SetPass = squeezedButton(TextSetPanel, "SetPass", QStringLiteral("채널암호걸기"));
    DelPass = squeezedButton(TextSetPanel, "DelPass", QStringLiteral("채널암호풀기"));
    // modesChanged enables exactly one of SetPass and DelPass, from whether the channel has a key.
    DelPass->setEnabled(false);
    Button4 = squeezedButton(TextSetPanel, "Button4", QStringLiteral("보내기"));
    Button4->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // Does nothing when the context gives no nick changer.
        if (context_.showNickChanger) context_.showNickChanger();
    });
    connect(Button2, &QPushButton::clicked, this, &TChanForm::Button2Click);
    connect(SetPass, &QPushButton::clicked, this, &TChanForm::SetPassClick);
    connect(DelPass, &QPushButton::clicked, this, &TChanForm::DelPassClick);
    connect(Button4, &QPushButton::clicked, this, &TChanForm::SendCommandLine);

    auto* attributes = new QHBoxLayout;
    attributes->setSpacing(4);
    attributes->addWidget(Bold);
    attributes->addWidget(Underline);
    attributes->addWidget(Reverse);
    attributes->addWidget(Color);
    attributes->addWidget(ColorBox1);
    attributes->addStretch(1);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(2);
    actions->addWidget(Button2);
    actions->addWidget(Button1);
    actions->addWidget(SetPass);
    actions->addWidget(DelPass);
    actions->addStretch(1);
    actions->addWidget(Button4);
    auto* panelLayout = new QVBoxLayout(TextSetPanel);
    panelLayout->setContentsMargins(3, 2, 3, 2);
    panelLayout->setSpacing(2);
    panelLayout->addLayout(attributes, 1);
    panelLayout->addLayout(actions, 1);

    CommandLine = new CommandLineEdit(CmdWindow);
    CommandLine->setObjectName(QStringLiteral("CommandLine"));
    QFont commandFont(QStringLiteral("MS Sans Serif"));
    commandFont.setPointSize(8);
    CommandLine->setFont(commandFont);
    // Enter goes through the send button's click, so a typed Enter and a click on the button both
    // reach SendCommandLine.
    connect(CommandLine, &CommandLineEdit::enterPressed, Button4, &QPushButton::click);
    connect(CommandLine, &CommandLineEdit::pasteTaken, this, &TChanForm::sendPaste);
    connect(CommandLine, &CommandLineEdit::escapePressed, this,
            [this] {
                // Escape drops the lines still waiting in the server's send queue and notes how
                // many in the window; when none were waiting it shows nothing.
                if (const size_t dropped = context_.server.dropWaitingLines(); dropped > 0)
                    showLine(TypedLine::droppedLinesNote(dropped));
            });
    connect(CommandLine, &CommandLineEdit::enterAsTextPressed, this,
            &TChanForm::SendCommandLineAsText);
    connect(CommandLine, &CommandLineEdit::pageRequested, IRCScreen, &OutputView::scrollPage);
    // Both calls run when the command line asks, so it sees the member list and our own nick as
    // they stand at that moment.
    CommandLine->setNickSource(
        [this] {
            const NickListModel& members = channel_.members();
            std::vector<std::string> nicks;
            nicks.reserve(size_t(members.size()));
            for (int row = 0; row < members.size(); ++row) nicks.push_back(members.nickAt(row));
            return nicks;
        },
        [this] { return context_.server.OwnNick(); });

    auto* cmdLayout = new QVBoxLayout(CmdWindow);
    cmdLayout->setContentsMargins(1, 1, 1, 1);
    cmdLayout->setSpacing(0);
    cmdLayout->addWidget(TextSetPanel);
    cmdLayout->addWidget(CommandLine, 1);
    // Focus given to the window goes to the command line.
    setFocusProxy(CommandLine);
    return CmdWindow;
}

QWidget* TChanForm::buildNickList() {
    NickListWindow = new QWidget;
    NickListWindow->setObjectName(QStringLiteral("NickListWindow"));
    NickListView = new QTreeView(NickListWindow);
    PlainHeaderView::installOn(*NickListView);
    NickListView->setObjectName(QStringLiteral("NickListView"));
    // The view shows the channel's member model itself; the channel owns the model.
    NickListView->setModel(&channel_.members());
    NickListView->setItemDelegate(new AwayMemberDelegate(NickListView));
    NickListView->setRootIsDecorated(false);
    NickListView->setItemsExpandable(false);
    NickListView->setUniformRowHeights(true);  // thousands of members lay out in no time
    NickListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    NickListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    NickListView->setAllColumnsShowFocus(true);
    NickListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    NickListView->header()->setStretchLastSection(true);
    NickListView->header()->setSectionsClickable(false);
    NickListView->setFont(QFont(QStringLiteral("굴림체"), 9));
    NickListView->setContextMenuPolicy(Qt::CustomContextMenu);
    // Choosing a query in the popup goes to Query1Click with the chosen nick.
    NickPopup = new NickPopupMenu(
        *NickListView, channel_.members(), commands_, context_.server,
        [this](const std::string& nick) { Query1Click(nick); }, this);
    connect(NickListView, &QWidget::customContextMenuRequested, NickPopup,
            &NickPopupMenu::NickPopupRequested);
    auto* layout = new QVBoxLayout(NickListWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NickListView);
    return NickListWindow;
}

// ---- ChannelView ----

void TChanForm::lineShown(const ChatMessage& message, std::string_view displayLine) {
    // Our own lines and the program's notes ask for nothing.
    if (!message.isOthersTalk()) return;
    // Whether the window is active decides both the mention alert and what the attention object is
    // told.
    const bool active = isActiveWindow();
    // A mention asks for attention only while the window is inactive.
    if (message.mention && !active) askForAttention();
    if (context_.attention)
        context_.attention->channelLine(*this, channel_.name(), message, displayLine, active,
                                        [this] { showNormal(); });
}

void TChanForm::askForAttention() {
    // Counts every request, whether it goes to the attention object or, with none, to
    // QApplication::alert.
    ++attentionRequests_;
    if (context_.attention)
        context_.attention->askForAttention(*this);
    else
        QApplication::alert(this);
}

void TChanForm::topicChanged() {
    TopicWin->showTopic(channel_.topic());
}

void TChanForm::membersChanged() {
    TopicWin->showMemberCount(channel_.members().size());
}

void TChanForm::modesChanged() {
    TopicWin->showModes(channel_);
    // Exactly one of the two buttons is enabled: setting a key with none set, removing it when one
    // is set.
    const bool key = channel_.keySet();
    DelPass->setEnabled(key);
    SetPass->setEnabled(!key);
}

QFont TChanForm::outputFont() const {
    return IRCScreen->font();
}

TChanOption& TChanForm::optionDialog() {
    // Made on first use and then kept; it is filled with the bans once when made, and
    // banListChanged keeps it current afterwards.
    if (!optionDialog_) {
        optionDialog_ =
            std::make_unique<TChanOption>(channel_, commands_, context_.paths, context_.prompter);
        connect(optionDialog_.get(), &TChanOption::autoShowChosen, this,
                [this](bool on) { autoShow_ = on; });
        // A font chosen for this channel is the pane's at once.
        connect(optionDialog_.get(), &TChanOption::fontChosen, this,
                [this](const QFont& font) { IRCScreen->setOutputFont(font); });
        optionDialog_->showBans();
    }
    return *optionDialog_;
}

TChangePass& TChanForm::passwordDialog() {
    // Made on first use as a child of the window, so the destructor's deletion of the children
    // removes it.
    if (!passwordDialog_) passwordDialog_ = new TChangePass(commands_, this);
    return *passwordDialog_;
}

void TChanForm::banListChanged() {
    // A dialog made later reads the list as it then stands.
    if (optionDialog_) optionDialog_->showBans();
}

void TChanForm::joined() {
    CommandLine->clear();
    // The title is set again on every join from the channel's name.
    setWindowTitle(cp949::toUnicode(channel_.name()));
    modesChanged();
}

void TChanForm::restoreSettings(bool show) {
    // Everything below comes from the channel's entry in the settings file, or the defaults
    // ChannelSettings gives when there is none.
    IniFile ini = context_.paths.settings();
    const ChannelSettings stored = ChannelSettings::read(ini, channel_.name());
    setComposeStyle(ComposeStyle::from(stored));
    // How member events are shown is set on the channel, not on the view.
    channel_.setMemberLines(QuietEvents::modeOf(stored.memberLines));

    resize(stored.width, stored.height);
    // A channel never placed opens a step down from the last window instead of on top of it;
    // a stored place is kept, but never off the screen.
    if (stored.left == 0 && stored.top == 0) {
        placement::cascade(*this);
    } else {
        move(stored.left, stored.top);
        placement::keepReachable(*this);
    }
    topicHeight_ = stored.topicHeight;
    commandHeight_ = stored.commandHeight;
    nickListWidth_ = stored.nickListWidth;
    // The three sizes read from the file are put on the splitters at once.
    applyPanelSizes();

    QFont font(cp949::toUnicode(stored.fontName));
    // A stored size of zero or less falls back to the default size for a join.
    font.setPointSize(stored.fontSize > 0 ? stored.fontSize
                                          : ChannelSettings::kDefaultFontSizeOnJoin);
    // A channel with its own font keeps it; otherwise the pane follows the connect dialog's font,
    // with this one as the fallback.
    if (stored.hasOwnFont)
        IRCScreen->setOutputFont(font);
    else
        IRCScreen->followPaneFont(font);

    autoShow_ = stored.autoShow;
    // What the file holds (or the defaults it stands for): storing writes only what differs,
    // so a window nobody moved or changed costs no write of the file.
    stored_ = stored;
    // Shown on a turn of the event loop of its own: making the window, then mapping, laying
    // out and painting it in the same turn would hold the loop for longer than a frame.  A
    // timer, not a posted call: the loop's other timers that are due go first.
    if (!autoShow_ && show) QTimer::singleShot(1, Qt::PreciseTimer, this, [this] { this->show(); });
}

void TChanForm::showNormal() {
    // Raised and activated as well, so a minimised or covered window comes to the front with the
    // focus.
    QWidget::showNormal();
    raise();
    activateWindow();
}

void TChanForm::closeWindow() {
    close();
}

const QObject* TChanForm::outputPane() const {
    return IRCScreen;
}

// ---- events ----

bool TChanForm::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            // On activation the window counts as seen, the topic divider is disabled and the
            // command line gets the focus.
            if (context_.attention) context_.attention->windowSeen(*this, channel_.name());
            TopicWin->divider()->setEnabled(false);
            focusCommandLine();
            break;
        case QEvent::WindowDeactivate:
            // Each deactivation saves; saveSettings writes only what differs from the last values
            // written.
            saveSettings();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

void TChanForm::closeEvent(QCloseEvent* event) {
    saveSettings();
    event->accept();  // hidden, not destroyed: the registry owns the window
}

void TChanForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base class resizes first; the stored sizes are then put back, so the change in size goes
    // only to the output pane.
    applyPanelSizes();
}

bool TChanForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == TextSetPanel) {
        // Any press, release or double-click on the panel's background moves the focus at once.
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick)
            focusCommandLine();
    } else if (type == QEvent::MouseButtonRelease && (watched == Bold || watched == Underline ||
                                                      watched == Color || watched == Reverse)) {
        // Only once the box has taken the release: a box that loses the focus first forgets
        // that it was pressed and stays as it was.
        QMetaObject::invokeMethod(this, &TChanForm::focusCommandLine, Qt::QueuedConnection);
    }
    // The event still goes on to the watched widget; the filter only adds the focus change.
    return QWidget::eventFilter(watched, event);
}

void TChanForm::focusCommandLine() {
    CommandLine->setFocus(Qt::OtherFocusReason);
}

// ---- panel sizes ----

void TChanForm::applyPanelSizes() {
    // The splitters would share a change of window size out among their panes; the design
    // keeps the topic, command and member panes at the size the user gave them.
    const int outer = topicTextSplitter->height();
    // E.g. a 400-pixel outer splitter with topicHeight_ 60 gets {60, 337}; max(0, ...) keeps the
    // rest from going negative when the window is smaller than the fixed pane.
    topicTextSplitter->setSizes({topicHeight_, std::max(0, outer - topicHeight_ - kHandleWidth)});
    const int middle = cmdtext->height();
    // The command pane is the second entry, so the output pane above takes what is left.
    cmdtext->setSizes({std::max(0, middle - commandHeight_ - kHandleWidth), commandHeight_});
    const int across = NickWindowTextWindow->width();
    NickWindowTextWindow->setSizes(
        {std::max(0, across - nickListWidth_ - kHandleWidth), nickListWidth_});
}

void TChanForm::recordPanelSizes() {
    // value(i, old) keeps the old size if the splitter reports fewer panes than asked for.
    topicHeight_ = topicTextSplitter->sizes().value(0, topicHeight_);
    commandHeight_ = cmdtext->sizes().value(1, commandHeight_);
    nickListWidth_ = NickWindowTextWindow->sizes().value(1, nickListWidth_);
}

void TChanForm::saveSettings() {
    ChannelSettings current;
    composeStyle_.storeIn(current);
    current.top = pos().y();
    current.left = pos().x();
    current.width = width();
    current.height = height();
    current.topicHeight = topicHeight_;
    current.commandHeight = commandHeight_;
    current.nickListWidth = nickListWidth_;
    current.autoShow = autoShow_;
    IniFile ini = context_.paths.settings();
    // The last values written are passed so the write can skip what has not changed; with nothing
    // stored yet every value is compared against nothing.
    current.write(ini, channel_.name(), stored_ ? &*stored_ : nullptr);
    // The next save compares against what was just written.
    stored_ = current;
}

// ---- command line ----

void TChanForm::setComposeStyle(const ComposeStyle& style) {
    composeStyle_ = style;
    showComposeStyle();
}

void TChanForm::showComposeStyle() {
    // Each box writes back the value it is given: the style stays as set.
    const ComposeStyle style = composeStyle_;
    Bold->setChecked(style.bold);
    Underline->setChecked(style.underline);
    Reverse->setChecked(style.reverse);
    Color->setChecked(style.color);
    ColorBox1->setCurrentIndex(style.colorIndex);
}

void TChanForm::SendCommandLine() {
    sendLines(true);
}

void TChanForm::SendCommandLineAsText() {
    sendLines(false);
}

void TChanForm::sendLines(bool slashIsCommand) {
    // Returns before the clear at the end, so the typed text stays in the command line.
    if (channel_.offline()) {
        // The typed text stays, to be sent once the channel is joined again.
        commands_.refuseOffline();
        return;
    }
    const QString typed = CommandLine->commandText();
    const bool utf8 = context_.server.utf8();
    // Remembered before the text is split and sent.
    CommandLine->rememberSent(typed);
    const QStringList lines = typed.split(u'\n');
    // E.g. "a\nb" gives two entries and goes out as two messages; a single line goes the typed
    // way.
    if (lines.size() >= 2) {
        // Pasted text: every line is a message, even one that begins with "/".
        sendPastedLines(lines);
    } else if (!lines.isEmpty() && !lines.front().isEmpty()) {
        const QString& line = lines.front();
        // Only the Enter path treats a leading "/" as a command; SendCommandLineAsText sends "/x"
        // as a message, and mid(1) drops the slash before the command runs.
        if (slashIsCommand && line.startsWith(u'/')) {
            TypedLine::runCommand(context_.server, *this, attributePrefix(),
                                  typedForServer(QStringView(line).mid(1), utf8));
        } else {
            sendChannelMessage(typedForServer(line, utf8));
        }
    }
    CommandLine->clear();
}

void TChanForm::sendPaste(const QString& pasted) {
    const QStringList lines = PasteQuestion::linesOf(pasted);
    // linesOf has dropped the empty lines; with none left the paste is ignored.
    if (lines.isEmpty()) return;
    if (channel_.offline()) {
        commands_.refuseOffline();
        return;
    }
    const bool utf8 = context_.server.utf8();
    // The bytes one message can carry for our nick, this channel and the attribute prefix;
    // wireLines uses it to count the pieces.
    const size_t piece = OutgoingMessage::room(context_.server.OwnNick(), channel_.name(),
                                               attributePrefix().size());
    if (!PasteQuestion::ask(context_.prompter, this, lines, utf8, piece,
                            context_.server.sendInterval()))
        return;
    sendPastedLines(lines);
    CommandLine->clear();
}

void TChanForm::sendPastedLines(const QStringList& lines) {
    const bool utf8 = context_.server.utf8();
    for (const QString& line : lines)
        if (!line.isEmpty()) sendChannelMessage(typedForServer(line, utf8));
}

void TChanForm::sendChannelMessage(const std::string& text) {
    // The server is told a typed line went to this channel before the message is said.
    context_.server.typedLineSent(channel_.name());
    commands_.say(attributePrefix(), text);
}

// ---- CommandLineWindow ----

std::string TChanForm::messageTarget() const {
    return channel_.name();
}

void TChanForm::showLine(std::string_view displayLine) {
    channel_.showLine(displayLine);
}

void TChanForm::clearOutput() {
    // Clears the channel's line store, which the output view shows.
    channel_.lines().clear();
}

void TChanForm::openQuery(const std::string& nick) {
    // Does nothing when the context gives no list of private windows.
    if (context_.privateWindows) context_.privateWindows->open(nick).showNormal();
}

bool TChanForm::showInQuery(const std::string& nick, std::string_view displayLine) {
    PrivateView* window = context_.privateWindows ? context_.privateWindows->find(nick) : nullptr;
    // No private window for the nick means nothing is shown and false is returned.
    if (!window) return false;
    window->appendOwnLine(displayLine);
    return true;
}

void TChanForm::Button2Click() {
    composeStyle_.reset();
    showComposeStyle();
    CommandLine->insertPlainMark();
    focusCommandLine();
}

// ---- window buttons ----

void TChanForm::PartClick() {
    // The question runs an event loop; the connection may end meanwhile and take the window.
    const QPointer<TChanForm> alive(this);
    const Answer answer =
        context_.prompter.message(this, cp949::fromUtf8("정말로 채널을 나갈까요?"),
                                  cp949::fromUtf8("채널퇴장"), Buttons::OkCancel);
    if (!alive || answer != Answer::Ok) return;
    // The part is sent only when the window still exists and the answer was Ok.
    commands_.part();
    // Only hidden: the window goes away when the server confirms the PART.
    close();
}

void TChanForm::SetupChanModesClick() {
    TChanOption& dialog = optionDialog();
    // The bans are cleared and the empty list shown before the request, so the replies fill a
    // fresh list.
    channel_.clearBans();
    dialog.showBans();
    commands_.requestBanList();

    IniFile ini = context_.paths.settings();
    // The font is read from the settings file on each opening, with the dialog's own default size.
    QFont font(cp949::toUnicode(ChannelSettings::readFontName(ini, channel_.name())));
    font.setPointSize(ChannelSettings::readFontSize(ini, channel_.name(),
                                                    ChannelSettings::kDefaultFontSizeInDialog));

    dialog.prepare(font, autoShow_);
    // Centres the dialog over this window's frame.
    dialog.move(frameGeometry().center() - dialog.rect().center());
    showModal(dialog);
}

void TChanForm::SetPassClick() {
    passwordDialog().prepare(true);
    showModal(passwordDialog());
}

void TChanForm::DelPassClick() {
    passwordDialog().prepare(false);
    showModal(passwordDialog());
}

void TChanForm::showModal(QDialog& dialog) {
    // Modal, but without a nested event loop: the connection may end while the dialog is
    // open, and then the registry destroys this window together with its dialogs.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

// ---- nick popup ----

void TChanForm::Query1Click(const std::string& nick) {
    // Only one query dialog at a time: an open one is closed before a new one is made.
    if (queryDialog_) queryDialog_->close();
    queryDialog_ = new TQuery(context_.server, this, context_.privateWindows);
    // Deleted by Qt when it is closed.
    queryDialog_->setAttribute(Qt::WA_DeleteOnClose);
    queryDialog_->setTargetNick(nick);
    showModal(*queryDialog_);
}

}  // namespace quib
