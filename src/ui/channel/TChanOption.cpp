/*
 * The channel options dialog shows and edits one channel's topic, mode flags, member limit and ban
 * list, along with the channel window's font, show-on-join flag and join/part display choice. Call
 * prepare before each showing: it fills the controls from ChannelState and records the mode flags
 * in modeSnapshot_, which SaveClick later passes to channelModeChange as the starting point.
 * showBans appends entries to the list widget as the channel's ban list grows. The two list
 * buttons send unban or replace commands, then empty the channel's list and ask the server for it
 * again, so the widget refills from what the server reports. SaveClick writes the window choices
 * to the settings file, emits them to the channel window, and sends TOPIC and MODE commands
 * through ChannelCommands.
 */
#include "ui/channel/TChanOption.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "core/channel/ChannelSettings.h"
#include "core/channel/ChannelState.h"
#include "core/irc/IrcServer.h"
#include "core/channel/DisplayEncoding.h"
#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"
#include "core/platform/Prompter.h"
#include "core/platform/Utf8.h"
#include "ui/platform/ByteLimit.h"
#include "ui/platform/Controls.h"
#include "ui/platform/WindowPlacement.h"

namespace quib {

namespace {

QCheckBox* makeCheckBox(const QString& name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// "설정/저장" and "취소하기" read as clickable texts rather than buttons.
QPushButton* textButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = makeButton(parent, name, caption);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    return button;
}

// Column 1 keeps the mask's raw bytes under this role, apart from its decoded display text.
constexpr int kMaskBytesRole = Qt::UserRole;

// Returns the stored bytes, not the shown text, so a mask the codec shows badly still goes back to
// the server unchanged; an item without the role gives an empty string.
std::string maskOf(const QTreeWidgetItem* item) {
    const QByteArray bytes = item->data(1, kMaskBytesRole).toByteArray();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace

TChanOption::TChanOption(ChannelState& channel, ChannelCommands& commands, const AppPaths& paths,
                         Prompter& prompter, QWidget* parent)
    : QDialog(parent), channel_(channel), commands_(commands), paths_(paths), prompter_(prompter) {
    setObjectName(QStringLiteral("ChanOption"));
    setWindowTitle(QStringLiteral("채널옵션"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* topicLabel = new QLabel(QStringLiteral("현재 방제목(Topic):"), this);
    TopicEdit = new QLineEdit(this);
    TopicEdit->setObjectName(QStringLiteral("TopicEdit"));
    // The lambda asks the server for its topic length each time; it gives nullopt while no server
    // features are known.
    limitToServerBytes(TopicEdit, commands_.server(), [this]() -> std::optional<int> {
        const ServerFeatures* features = commands_.server().features();
        return features ? features->topicLength() : std::nullopt;
    });

    auto* basic = new QGroupBox(QStringLiteral("방 기본설정"), this);
    OpOnlyTopic =
        makeCheckBox(QStringLiteral("OpOnlyTopic"),
                     QStringLiteral("방장(+o/@/Op/옵 등으로부르는것-_-)만 방제변경가능"), basic);
    NoExtMsg =
        makeCheckBox(QStringLiteral("NoExtMsg"),
                     QStringLiteral("채널에 입장 하지 않은 외부사람의 메시지를 받지않음"), basic);
    Moderated = makeCheckBox(
        QStringLiteral("Moderated"),
        QStringLiteral("권한(+o,방장권한/+v,말하기권한)없는사람 말 못하게 하기"), basic);
    auto* basicLayout = new QVBoxLayout(basic);
    basicLayout->setSpacing(1);
    basicLayout->setContentsMargins(6, 2, 6, 4);
    basicLayout->addWidget(OpOnlyTopic);
    basicLayout->addWidget(NoExtMsg);
    basicLayout->addWidget(Moderated);

    auto* security = new QGroupBox(QStringLiteral("방 보안-_-설정"), this);
    InviteOnly = makeCheckBox(QStringLiteral("InviteOnly"),
                              QStringLiteral("초대받은사람전용(Invite Only)"), security);
    Private = makeCheckBox(QStringLiteral("Private"),
                           QStringLiteral("사적인채널(채널리스트에 안나타남)"), security);
    Secret = makeCheckBox(QStringLiteral("Secret"), QStringLiteral("비밀방(채널리스트에안나타남)"),
                          security);
    Limited = makeCheckBox(QStringLiteral("Limited"), QStringLiteral("방인원제한"), security);
    LimitEdit = new QLineEdit(security);
    LimitEdit->setObjectName(QStringLiteral("LimitEdit"));
    LimitEdit->setMaxLength(10);
    LimitEdit->setFixedWidth(60);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(Limited);
    limitRow->addWidget(LimitEdit);
    limitRow->addWidget(new QLabel(QStringLiteral("명"), security));
    limitRow->addStretch(1);
    auto* securityLayout = new QVBoxLayout(security);
    securityLayout->setSpacing(1);
    securityLayout->setContentsMargins(6, 2, 6, 4);
    securityLayout->addWidget(InviteOnly);
    securityLayout->addWidget(Private);
    securityLayout->addWidget(Secret);
    securityLayout->addLayout(limitRow);
    // Only these two boxes are filtered: clicking one of them clears the other, as eventFilter
    // shows.
    Private->installEventFilter(this);
    Secret->installEventFilter(this);

    List = new QTreeWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setColumnCount(3);
    List->setHeaderLabels({QStringLiteral("강퇴한사람"), QStringLiteral("(닉네임!이메일@IP주소) "),
                           QStringLiteral("강퇴된시기")});
    List->setRootIsDecorated(false);
    // The mask is the long column: give it the room so its header and masks read whole.
    List->setColumnWidth(0, 80);
    List->setColumnWidth(1, 140);
    List->setUniformRowHeights(true);
    List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    List->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Extended selection lets Button1 lift several bans at once; Button2 edits one.
    List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Button1 = new QPushButton(QStringLiteral("지우기"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("편집"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(Button1);
    listButtons->addWidget(Button2);
    listButtons->addStretch(1);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(List, 1);
    listRow->addLayout(listButtons);

    auto* windowGroup = new QGroupBox(QStringLiteral("채널창 설정"), this);
    Label1 = new QLabel(windowGroup);
    Label1->setObjectName(QStringLiteral("Label1"));
    ChangeFont = new QPushButton(QStringLiteral("글꼴변경"), windowGroup);
    ChangeFont->setObjectName(QStringLiteral("ChangeFont"));
    AutoShow = makeCheckBox(QStringLiteral("AutoShow"),
                            QStringLiteral("채널에 조인할때 이창을 활성화 하지 않기"), windowGroup);
    MemberLines = new QComboBox(windowGroup);
    MemberLines->setObjectName(QStringLiteral("MemberLines"));
    // The order matters: index 0 means the program-wide setting, and index k+1 means QuietEvents
    // mode k. prepare adds 1 to the mode and SaveClick subtracts 1 from the index.
    MemberLines->addItems({QStringLiteral("입장/퇴장 알림: 기본 설정 따름"),
                           QStringLiteral("입장/퇴장 알림: 모두 보기"),
                           QStringLiteral("입장/퇴장 알림: 최근 말한 사람만"),
                           QStringLiteral("입장/퇴장 알림: 숨기기")});
    MemberLines->setToolTip(QStringLiteral(
        "이 채널 창에 입장, 퇴장, 접속 끊김, 닉네임 변경을 어떻게 보일지 정합니다. "
        "로그 파일에는 모두 남습니다."));
    auto* windowLayout = new QGridLayout(windowGroup);
    windowLayout->setContentsMargins(6, 2, 6, 4);
    windowLayout->setVerticalSpacing(1);
    windowLayout->addWidget(Label1, 0, 0);
    windowLayout->addWidget(ChangeFont, 0, 1);
    windowLayout->addWidget(AutoShow, 1, 0, 1, 2);
    windowLayout->addWidget(MemberLines, 2, 0, 1, 2);
    windowLayout->setColumnStretch(0, 1);

    Save = textButton(this, QStringLiteral("Save"), QStringLiteral("설정/저장"));
    Cancel = textButton(this, QStringLiteral("Cancel"), QStringLiteral("취소하기"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(Save);
    bottom->addWidget(Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(topicLabel);
    layout->addWidget(TopicEdit);
    layout->addWidget(basic);
    layout->addWidget(security);
    layout->addLayout(listRow, 1);
    layout->addWidget(windowGroup);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TChanOption::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TChanOption::Button2Click);
    connect(ChangeFont, &QPushButton::clicked, this, &TChanOption::ChangeFontClick);
    connect(Save, &QPushButton::clicked, this, &TChanOption::SaveClick);
    // Cancel only closes the dialog: nothing is written and nothing is sent.
    connect(Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(434, 371);
}

void TChanOption::prepare(const QFont& channelFont, bool autoShow) {
    channelFont_ = channelFont;
    AutoShow->setChecked(autoShow);
    const std::optional<QuietEvents::Mode> memberLines = channel_.ownMemberLines();
    // With no choice of its own the box shows index 0; a channel with mode 2 shows index 3.
    MemberLines->setCurrentIndex(memberLines ? int(*memberLines) + 1 : 0);
    TopicEdit->setText(DisplayEncoding::toUnicode(channel_.topic()));  // also clears the edited mark
    TopicEdit->setCursorPosition(0);
    ChannelModeChoice modes;
    modes.t = channel_.flag('t');
    modes.n = channel_.flag('n');
    modes.m = channel_.flag('m');
    modes.i = channel_.flag('i');
    modes.p = channel_.flag('p');
    modes.s = channel_.flag('s');
    modes.l = channel_.limited();
    OpOnlyTopic->setChecked(modes.t);
    NoExtMsg->setChecked(modes.n);
    Moderated->setChecked(modes.m);
    InviteOnly->setChecked(modes.i);
    Private->setChecked(modes.p);
    Secret->setChecked(modes.s);
    Limited->setChecked(modes.l);
    // setText also clears LimitEdit's modified mark, so the limit counts as edited at Save only if
    // it was typed into after prepare. The limit text appears only while +l is set.
    LimitEdit->setText(modes.l ? cp949::toUnicode(channel_.limit()) : QString());
    // This baseline stays fixed until the next prepare, even if the server reports other modes
    // while the dialog is open.
    modeSnapshot_ = modes;
    // Until ChangeFontClick picks a font, the chosen values are the window's own font.
    fontChanged_ = false;
    chosenFamily_ = channelFont.family();
    chosenPointSize_ = channelFont.pointSize();
    showFontCaption(chosenFamily_, chosenPointSize_);
}

// A list with more rows than the channel has bans is stale (for example after clearBans), so it is
// emptied. Rows are then added from the current row count onward. With 3 rows and 5 bans, bans 4
// and 5 are added; with 3 rows and 0 bans, the list is cleared and nothing is added.
void TChanOption::showBans() {
    const auto& bans = channel_.bans();
    if (size_t(List->topLevelItemCount()) > bans.size()) List->clear();
    QList<QTreeWidgetItem*> added;
    for (size_t i = size_t(List->topLevelItemCount()); i < bans.size(); ++i) {
        auto* item =
            new QTreeWidgetItem({DisplayEncoding::toUnicode(bans[i].setter), DisplayEncoding::toUnicode(bans[i].mask),
                                 cp949::toUnicode(bans[i].when)});
        // The mask goes back to the server byte for byte, whatever the codec makes of it.
        item->setData(1, kMaskBytesRole,
                      QByteArray(bans[i].mask.data(), qsizetype(bans[i].mask.size())));
        added.push_back(item);
    }
    List->addTopLevelItems(added);
    // The buttons turn back on at the first showBans call made after the listing has arrived.
    const bool arriving = channel_.banListArriving();
    Button1->setEnabled(!arriving);
    Button2->setEnabled(!arriving);
}

// Every showing starts with no font change pending, so a font chosen before an earlier Cancel is
// not saved by the next Save.
void TChanOption::showEvent(QShowEvent* event) {
    fontChanged_ = false;
    showFontCaption(channelFont_.family(), channelFont_.pointSize());
    QDialog::showEvent(event);
    // keepOnScreen runs after the base class has shown the window, when its size is final.
    placement::keepOnScreen(*this);
}

void TChanOption::showFontCaption(const QString& family, int pointSize) {
    // The caption names the chosen font but keeps the window's font until the next join.
    Label1->setFont(channelFont_);
    Label1->setText(QStringLiteral("현재글꼴 : %1, 크기 : %2").arg(family).arg(pointSize));
}

// Mouse releases on Private or Secret clear the other box. The event is still passed on, so the
// clicked box toggles as usual.
bool TChanOption::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Private)
            Secret->setChecked(false);
        else if (watched == Secret)
            Private->setChecked(false);
    }
    return QDialog::eventFilter(watched, event);
}

// The chooser always starts from the window's font, not from a choice made earlier in this
// opening. A choice is only kept here; SaveClick writes it.
void TChanOption::ChangeFontClick() {
    const FontChoice initial{channelFont_.family(), channelFont_.pointSize()};
    // The chooser runs an event loop; the channel window, and this dialog with it, may be
    // destroyed meanwhile when the connection ends.
    const QPointer<TChanOption> alive(this);
    const std::optional<FontChoice> chosen = prompter_.chooseFont(this, initial);
    if (!alive || !chosen) return;
    fontChanged_ = true;
    chosenFamily_ = chosen->family;
    chosenPointSize_ = chosen->pointSize;
    showFontCaption(chosenFamily_, chosenPointSize_);
}

// Each selected row sends its own unban. The list is asked for again only if at least one was
// sent.
void TChanOption::Button1Click() {
    // Top to bottom, whatever order they were selected in.
    bool any = false;
    for (int row = 0; row < List->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = List->topLevelItem(row);
        if (!item->isSelected()) continue;
        commands_.unban(maskOf(item));
        any = true;
    }
    if (any) refreshBans();
}

void TChanOption::Button2Click() {
    const QList<QTreeWidgetItem*> selected = List->selectedItems();
    if (selected.isEmpty()) return;
    // The current item is used if it is among the selected ones; otherwise the first selected item
    // is.
    const QTreeWidgetItem* item = List->currentItem() && List->currentItem()->isSelected()
                                      ? List->currentItem()
                                      : selected.front();
    const std::string oldMask = maskOf(item);
    // The question runs an event loop: the dialog may go with its channel window meanwhile.
    const QPointer<TChanOption> alive(this);
    const std::optional<QString> typed = prompter_.askText(
        this, cp949::fromUtf8("강퇴 마스크 편집"),
        cp949::fromUtf8("새 마스크 (닉네임!이메일@IP주소):"), cp949::toUnicode(oldMask));
    if (!alive || !typed) return;
    // The typed text is trimmed and turned into cp949 bytes. An empty mask or the same mask sends
    // nothing and leaves the list as it is.
    const std::string newMask = cp949::fromUnicode(typed->trimmed());
    if (newMask.empty() || newMask == oldMask) return;
    commands_.replaceBan(oldMask, newMask);
    refreshBans();
}

// Clearing the channel's list makes showBans empty the widget: it has rows but the channel has no
// bans. The list buttons follow banListArriving. The rows then come back as the server's reply
// arrives.
void TChanOption::refreshBans() {
    channel_.clearBans();
    showBans();
    commands_.requestBanList();
}

ChannelModeChoice TChanOption::chosenModes() const {
    ChannelModeChoice now;
    now.t = OpOnlyTopic->isChecked();
    now.n = NoExtMsg->isChecked();
    now.m = Moderated->isChecked();
    now.i = InviteOnly->isChecked();
    now.p = Private->isChecked();
    now.s = Secret->isChecked();
    now.l = Limited->isChecked();
    return now;
}

// The steps run in order. The font is written and emitted only if one was chosen, and the
// auto-show flag always is. The member-line choice is written only if it differs from the
// channel's own. The topic is sent only if edited, and the modes always go through
// channelModeChange. Then the dialog closes.
void TChanOption::SaveClick() {
    const std::string& name = channel_.name();
    IniFile ini = paths_.settings();
    if (fontChanged_) {
        ChannelSettings::writeFont(ini, name, chosenPointSize_, cp949::fromUnicode(chosenFamily_));
        QFont font(chosenFamily_);
        font.setPointSize(chosenPointSize_);
        emit fontChosen(font);
    }
    const bool autoShow = AutoShow->isChecked();
    ChannelSettings::writeAutoShow(ini, name, autoShow);
    emit autoShowChosen(autoShow);
    // The first entry gives -1; any other entry gives its mode number, compared with the channel's
    // own choice through modeOf.
    const int memberLines = MemberLines->currentIndex() - 1;
    if (QuietEvents::modeOf(memberLines) != channel_.ownMemberLines()) {
        ChannelSettings::writeMemberLines(ini, name, memberLines);
        channel_.setMemberLines(QuietEvents::modeOf(memberLines));
    }
    if (TopicEdit->isModified())
        commands_.setTopic(typedForServer(TopicEdit->text(), commands_.server().utf8()));
    commands_.changeModes(channelModeChange(modeSnapshot_, chosenModes(), LimitEdit->isModified(),
                                            cp949::fromUnicode(LimitEdit->text())));
    accept();
}

}  // namespace quib
