/*
 * Shows a dialog in which a user picks one nick from the channels passed in, to start a DCC chat
 * or file offer. Channels are top-level tree nodes and their members are child nodes. Each node
 * shows its caption decoded from CP949 and keeps the original bytes, so the nick sent to the
 * server is byte-exact. OK on a member node strips one leading '@' or '+', asks the server for an
 * offer of the mode's kind and accepts. OK with no member selected shows a message and leaves the
 * dialog open. The position comes from placement(), applied in the constructor and again on the
 * first show, once the window frame is known.
 */
#include "ui/dcc/TDCCNickList.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/platform/Cp949.h"
#include "core/platform/Prompter.h"
#include "core/irc/IrcServer.h"
#include "ui/platform/Controls.h"

namespace quib {

namespace {
// Item data role that holds the caption's raw bytes next to the decoded display text.
constexpr int kBytesRole = Qt::UserRole;

// Returns a node with no parent; the caller adds it to a parent node or to the tree.
QTreeWidgetItem* makeNode(const std::string& caption) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, cp949::toUnicode(caption));
    item->setData(0, kBytesRole, QByteArray(caption.data(), qsizetype(caption.size())));
    return item;
}

// Reads back the bytes stored by makeNode; a node without that data gives an empty string.
std::string bytesOf(const QTreeWidgetItem* item) {
    const QByteArray bytes = item->data(0, kBytesRole).toByteArray();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QFrame* panel(const char* name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    return frame;
}

}  // namespace

TDCCNickList::TDCCNickList(Mode mode, const std::vector<Channel>& channels, IrcServer& server,
                           Prompter& prompter, QWidget* parent)
    : QDialog(parent), mode_(mode), server_(server), prompter_(prompter) {
    setObjectName("DCCNickList");
    setWindowTitle(mode == Mode::Chat ? QStringLiteral("1:1채팅 - 대화 상대 선택")
                                      : QStringLiteral("파일보내기 - 받을 사람 선택"));
    QFont font(QStringLiteral("굴림"));
    font.setPixelSize(12);
    setFont(font);
    setFixedSize(342, 399);

    QFrame* Panel2 = panel("Panel2", this);
    Label1 = new QLabel(
        mode == Mode::Chat ? QStringLiteral("1:1채팅을 요청할 닉네임을 선택하시고 확인을 누르세요.")
                           : QStringLiteral("파일을 전송할 닉네임을 선택하시고 확인을 누르세요."),
        Panel2);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    auto* top = new QVBoxLayout(Panel2);
    top->setContentsMargins(8, 8, 8, 8);
    top->addWidget(Label1);

    ChannelList = new QTreeWidget(this);
    ChannelList->setObjectName("ChannelList");
    ChannelList->setColumnCount(1);
    ChannelList->setHeaderHidden(true);
    ChannelList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ChannelList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A channel with no members becomes a node with no children, so nothing under it can be
    // chosen.
    for (const Channel& channel : channels) {
        QTreeWidgetItem* node = makeNode(channel.name);
        for (const std::string& member : channel.members) node->addChild(makeNode(member));
        ChannelList->addTopLevelItem(node);  // collapsed
    }

    QFrame* Panel1 = panel("Panel1", this);
    OK = makeButton(Panel1, "OK", QStringLiteral("확인"));
    CANCEL = makeButton(Panel1, "CANCEL", QStringLiteral("취소"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(CANCEL);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2);
    layout->addWidget(ChannelList, 1);
    layout->addWidget(Panel1);

    connect(OK, &QPushButton::clicked, this, &TDCCNickList::OKClick);
    connect(CANCEL, &QPushButton::clicked, this, &TDCCNickList::CANCELClick);
    // Before the first show the frame is not yet known, so this first placement uses the bare
    // widget size and showEvent places the dialog again.
    place();
}

void TDCCNickList::place() {
    // The frame counts: the whole window stays on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(placement(mode_, screen->geometry(), frameGeometry().size()));
}

// placed_ limits placement to the first show, so a dialog the user has moved is not moved back if
// it is shown again.
void TDCCNickList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only now is the frame known.
    if (!placed_) place();
    placed_ = true;
}

// Example on a 1920x1080 screen with a 350x430 frame: Chat gives top 360 and left 1280; File gives
// top 216 and left 960-175=785.
QPoint TDCCNickList::placement(Mode mode, const QRect& screen, const QSize& size) {
    int left = 0;
    int top = 0;
    if (mode == Mode::Chat) {
        top = screen.height() / 3;
        left = (screen.width() / 3) * 2;
    } else {
        top = screen.height() / 5;
        left = screen.width() / 2 - size.width() / 2;
    }
    // min runs before max, so a window wider than the screen is pinned at its left edge (0) rather
    // than pushed off to the left.
    left = std::max(0, std::min(left, screen.width() - size.width()));
    top = std::max(0, std::min(top, screen.height() - size.height()));
    // Adding the screen's own origin turns the offsets into global coordinates when the screen
    // does not start at 0,0.
    return screen.topLeft() + QPoint(left, top);
}

void TDCCNickList::OKClick() {
    const QList<QTreeWidgetItem*> selected = ChannelList->selectedItems();
    // A node with no parent is a channel, not a nick.
    if (selected.isEmpty() || selected.front()->parent() == nullptr) {
        prompter_.message(this, cp949::fromUtf8("'닉네임'을 선택해주세요;;;;;;;;;;;;;"), "Quib");
        return;
    }
    std::string nick = bytesOf(selected.front());
    // Only one prefix character is removed, so "@op" becomes "op".
    if (!nick.empty() && (nick.front() == '@' || nick.front() == '+')) nick.erase(0, 1);
    server_.StartDccOffer(mode_ == Mode::Chat ? "SCHT" : "SSND", nick);
    accept();
}

void TDCCNickList::CANCELClick() {
    reject();
}

}  // namespace quib
