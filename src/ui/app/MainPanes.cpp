/*
 * Builds the main window's central widget and returns the parts the window wires up later. A fixed
 * 100-pixel top panel holds two link-styled labels and the auto-connect box. Under a 2-pixel
 * divider, a vertical splitter stacks a horizontal splitter, with the favourites pane beside the
 * joined-channel list, over a read-only status text pane. Every frame gets an object name, and
 * every layout starts with no margins or spacing. Nothing is connected here; the models are only
 * set on their views.
 */
#include "ui/app/MainPanes.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/channel/JoinedChannelModel.h"
#include "ui/app/FavoritesPane.h"
#include "ui/app/PaneTitle.h"
#include "ui/app/UnreadChannelDelegate.h"
#include "ui/platform/Colours.h"
#include "ui/platform/PlainHeaderView.h"

namespace quib {

namespace {
// A named, otherwise plain frame; most of the containers below are built from it.
QFrame* panel(const char* name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    return frame;
}

// A divider whose size never changes (the top area keeps its proportions).
QFrame* fixedDivider(const char* name, int height, QWidget* parent) {
    QFrame* divider = panel(name, parent);
    divider->setFixedHeight(height);
    return divider;
}

QLabel* linkStyleText(const char* name, const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Navy like a link, unless that does not read on the desktop's (dark) window colour.
    setTextColour(label, {QColor(0, 0, 128), label->palette().color(QPalette::Link)});
    QFont font = label->font();
    font.setUnderline(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setCursor(Qt::PointingHandCursor);
    // Strong focus lets Tab reach the label, so keys as well as clicks can activate it once an
    // event filter is installed on it.
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

// Every column starts flush, and callers widen the margins where they want them, as the status
// client area does.
QVBoxLayout* tightColumn(QWidget* owner) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
}  // namespace

MainPanes buildMainPanes(QMainWindow& window, FavoritesModel& favorites,
                         JoinedChannelModel& joinedChannels) {
    MainPanes panes;
    auto* central = new QWidget(&window);
    window.setCentralWidget(central);
    QVBoxLayout* column = tightColumn(central);

    QFrame* ConnectPanel = panel("ConnectPanel", central);
    // A fixed height: resizing the window goes to the splitter below and never to this panel.
    ConnectPanel->setFixedHeight(100);
    QFrame* StatusWinClientArea = panel("StatusWinClientArea", ConnectPanel);
    StatusWinClientArea->setFrameShape(QFrame::StyledPanel);
    tightColumn(ConnectPanel)->addWidget(StatusWinClientArea);
    panes.StaticText2 =
        linkStyleText("StaticText2", QStringLiteral("닉네임 안내"), StatusWinClientArea);
    // The nickname line keeps 26 pixels, and the server line below takes the rest of the panel
    // through its stretch of 1.
    panes.StaticText2->setFixedHeight(26);
    panes.StaticText1 =
        linkStyleText("StaticText1", QStringLiteral("서버 접속 안내"), StatusWinClientArea);
    panes.StaticText2->setToolTip(QStringLiteral("닉네임 바꾸기"));
    panes.StaticText1->setToolTip(QStringLiteral("서버 접속 설정"));
    auto* Panel1 = panel("Panel1", StatusWinClientArea);
    Panel1->setFixedHeight(22);
    panes.CheckBox1 =
        new QCheckBox(QStringLiteral("프로그램을 시작할때 자동으로 접속시작"), Panel1);
    panes.CheckBox1->setObjectName("CheckBox1");
    tightColumn(Panel1)->addWidget(panes.CheckBox1);
    QVBoxLayout* clientArea = tightColumn(StatusWinClientArea);
    // Four pixels on the left and right keep the link texts off the panel's frame.
    clientArea->setContentsMargins(4, 0, 4, 0);
    clientArea->addWidget(panes.StaticText2);
    clientArea->addWidget(fixedDivider("StatusSplitter", 3, StatusWinClientArea));
    clientArea->addWidget(panes.StaticText1, 1);
    clientArea->addWidget(fixedDivider("Splitter2", 3, StatusWinClientArea));
    clientArea->addWidget(Panel1);

    QFrame* TopMiddle = fixedDivider("TopMiddle", 2, central);

    auto* Splitter3 = new QSplitter(Qt::Vertical, central);
    Splitter3->setObjectName("Splitter3");
    Splitter3->setHandleWidth(3);
    // Not collapsible: a pane dragged to its limit stops at its minimum size instead of vanishing.
    Splitter3->setChildrenCollapsible(false);

    QSplitter* Splitter1 = panes.Splitter1 = new QSplitter(Qt::Horizontal, Splitter3);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);

    // Created under Splitter1 and added below with addWidget, where it becomes the first splitter
    // pane.
    panes.Favorites = new FavoritesPane(favorites, Splitter1);

    QFrame* ChannelPanelParentda = panel("ChannelPanelParentda", Splitter1);
    // The same 50-pixel floor as the favourites pane, so neither side of Splitter1 can be dragged
    // below it.
    ChannelPanelParentda->setMinimumWidth(50);
    QFrame* ChannelPanel = panel("ChannelPanel", ChannelPanelParentda);
    QTreeView* ChannelList = panes.ChannelList = new QTreeView(ChannelPanel);
    PlainHeaderView::installOn(*ChannelList);
    ChannelList->setObjectName("ChannelList");
    ChannelList->setModel(&joinedChannels);
    // The delegate is parented to the view, so it goes with it.
    ChannelList->setItemDelegate(new UnreadChannelDelegate(ChannelList));
    // A long name gives way in its middle: the unread count at its end stays in view.
    ChannelList->setTextElideMode(Qt::ElideMiddle);
    ChannelList->setRootIsDecorated(false);
    ChannelList->setItemsExpandable(false);
    ChannelList->setUniformRowHeights(true);
    ChannelList->setSelectionMode(QAbstractItemView::SingleSelection);
    ChannelList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ChannelList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChannelList->setContextMenuPolicy(Qt::CustomContextMenu);
    // Sections stay at least 50 pixels wide; the last one stretches to the view's width, and the
    // first starts at 60.
    ChannelList->header()->setMinimumSectionSize(50);
    ChannelList->header()->setStretchLastSection(true);
    ChannelList->header()->resizeSection(0, 60);
    tightColumn(ChannelPanel)->addWidget(ChannelList);
    QVBoxLayout* channelColumn = tightColumn(ChannelPanelParentda);
    channelColumn->addWidget(
        new PaneTitle("Panel2", QStringLiteral("현재 입장된 채널"), ChannelPanelParentda));
    channelColumn->addWidget(ChannelPanel, 1);

    Splitter1->addWidget(panes.Favorites);
    Splitter1->addWidget(ChannelPanelParentda);
    // Stretch 0 and 1: when the window widens, the channel list grows and the favourites keep the
    // width that restoreLayout gave them.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    QFrame* StatusPanel = panel("StatusPanel", Splitter3);
    auto* Status = new QTextEdit(StatusPanel);
    Status->setObjectName("Status");
    Status->setReadOnly(true);
    tightColumn(StatusPanel)->addWidget(Status);
    Splitter3->addWidget(Splitter1);
    Splitter3->addWidget(StatusPanel);
    // Height the window gains goes to the channel area, and the status pane keeps its height.
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setStretchFactor(1, 0);
    // A starting ratio of 1 to 102 between the two panes; later height changes follow the stretch
    // factors above.
    Splitter3->setSizes({1, 102});

    column->addWidget(ConnectPanel);
    column->addWidget(TopMiddle);
    // Stretch 1: the splitter area takes all the height below the fixed panel and the divider.
    column->addWidget(Splitter3, 1);
    // The returned pointers belong to the window's widget tree; the struct owns none of them.
    return panes;
}

}  // namespace quib
