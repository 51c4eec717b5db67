/*
 * Builds the context menu of a channel's member list and turns each chosen item into a command for
 * the selected members. Each item is a QAction with an object name, wired to a handler through
 * item(). The handlers read the selection through selectedNicks() at the moment of the click. Mode
 * items pass the whole selection to ChannelCommands; every other item goes through forTopNick. Two
 * aboutToShow handlers refresh the menu each time it opens: one shows or hides the half-operator
 * items, the other sets the tick on the ignore item.
 */
#include "ui/channel/NickPopupMenu.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>

#include "core/channel/ChannelCommands.h"
#include "core/channel/NickListModel.h"
#include "core/irc/IrcServer.h"

namespace quib {

// Items appear in the order they are added here. Their object names must be set before
// offerServerStatuses and the ignore lookup run, since both find actions by name.
NickPopupMenu::NickPopupMenu(QTreeView& memberList, const NickListModel& members,
                             ChannelCommands& commands, IrcServer& server,
                             std::function<void(const std::string& nick)> openQuery,
                             QWidget* parent)
    : QMenu(parent),
      memberList_(memberList),
      members_(members),
      commands_(commands),
      server_(server),
      openQuery_(std::move(openQuery)) {
    setObjectName(QStringLiteral("NickPopup"));
    auto separator = [this](const char* name) {
        addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    item("N5", QStringLiteral("이사람의 정보 보기(Whois)"), [this] { N5Click(); });
    separator("N6");
    item("N1", QStringLiteral("방장권한주기(+o)"), [this] { MemberModeClick("+o"); });
    item("o1", QStringLiteral("방장권한뺏기(-o)"), [this] { MemberModeClick("-o"); });
    item("v1", QStringLiteral("말하기권한주기(+v)"), [this] { MemberModeClick("+v"); });
    item("v2", QStringLiteral("말하기권한뺏기(-v)"), [this] { MemberModeClick("-v"); });
    // Half-operators exist only where the server names the status.
    item("h1", QStringLiteral("부방장권한주기(+h)"), [this] { MemberModeClick("+h"); });
    item("h2", QStringLiteral("부방장권한뺏기(-h)"), [this] { MemberModeClick("-h"); });
    connect(this, &QMenu::aboutToShow, this, &NickPopupMenu::offerServerStatuses);
    // Called once now so the first showing is right, and again on every aboutToShow, because the
    // server's prefixes can change after construction.
    offerServerStatuses();
    separator("N2");
    item("N3", QStringLiteral("방에서 쫒아내기(Kick)"), [this] { N3Click(); });
    item("Ban1", QStringLiteral("방에 다시들어오는것을 금지(Ban)"), [this] { Ban1Click(); });
    item("KickBan1", QStringLiteral("쫒아내고 다시 들어오는걸 금지(Ban, Kick)"),
         [this] { KickBan1Click(); });
    separator("N4");
    item("DCC1", QStringLiteral("파일보내기(DCC 파일전송)"), [this] { DCC1Click(); });
    item("N111", QStringLiteral("1:1채팅하기(DCC 채팅)"), [this] { N111Click(); });
    item("Query1", QStringLiteral("귓속말하기(Query)"), [this] { Query1Click(); });
    separator("N7");
    item("Ignore1", QStringLiteral("무시하기"), [this] { Ignore1Click(); });
    // Ticked while the top selected member is ignored; choosing it again lifts that.
    QAction* ignore = findChild<QAction*>(QStringLiteral("Ignore1"));
    ignore->setCheckable(true);
    connect(this, &QMenu::aboutToShow, this, [this, ignore] {
        const auto nicks = selectedNicks();
        // With no selection the item shows unticked.
        ignore->setChecked(!nicks.empty() && commands_.ignored(nicks.front()));
    });
}

// The object name identifies the action for findChild. The handler runs on triggered, so its
// selection is read when the item is chosen, not when the menu is built.
void NickPopupMenu::item(const char* name, const QString& caption, std::function<void()> handler) {
    QAction* action = addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, std::move(handler));
}

void NickPopupMenu::offerServerStatuses() {
    // rankOfMode returns npos when the server's prefixes have no 'h', and then both h items are
    // hidden.
    const bool halfOps = members_.rules().prefixes.rankOfMode('h') != MemberPrefixes::npos;
    for (const char* name : {"h1", "h2"})
        if (QAction* action = findChild<QAction*>(QString::fromLatin1(name)))
            action->setVisible(halfOps);
}

void NickPopupMenu::NickPopupRequested(const QPoint& position) {
    // The request gives a point in viewport coordinates, which popup needs in global ones.
    popup(memberList_.viewport()->mapToGlobal(position));
}

std::vector<std::string> NickPopupMenu::selectedNicks() const {
    // selectedRows is sorted by row so that front() is the topmost member. For example, selecting
    // row 5 and then row 2 yields [2, 5].
    QModelIndexList rows = memberList_.selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> nicks;
    nicks.reserve(size_t(rows.size()));
    for (const QModelIndex& index : rows)
        if (index.row() < members_.size()) nicks.push_back(members_.nickAt(index.row()));
    return nicks;
}

void NickPopupMenu::forTopNick(const std::function<void(const std::string&)>& action) const {
    const auto nicks = selectedNicks();
    if (!nicks.empty()) action(nicks.front());
}

void NickPopupMenu::N5Click() {
    forTopNick([this](const std::string& nick) { commands_.whois(nick); });
}

void NickPopupMenu::MemberModeClick(const char* mode) {
    // Every selected nick is passed in one call. An empty selection is handed on as an empty
    // vector.
    commands_.setMemberMode(mode, selectedNicks());
}

void NickPopupMenu::N3Click() {
    forTopNick([this](const std::string& nick) { commands_.kick(nick); });
}

void NickPopupMenu::Ban1Click() {
    forTopNick([this](const std::string& nick) { commands_.ban(nick); });
}

void NickPopupMenu::KickBan1Click() {
    forTopNick([this](const std::string& nick) { commands_.kickBan(nick); });
}

void NickPopupMenu::DCC1Click() {
    forTopNick([this](const std::string& nick) { server_.StartDccOffer("SSND", nick); });
}

void NickPopupMenu::N111Click() {
    forTopNick([this](const std::string& nick) { server_.StartDccOffer("SCHT", nick); });
}

void NickPopupMenu::Ignore1Click() {
    // Reads the current ignore state and sets its opposite, so choosing the item toggles it.
    forTopNick(
        [this](const std::string& nick) { commands_.setIgnored(nick, !commands_.ignored(nick)); });
}

void NickPopupMenu::Query1Click() {
    forTopNick([this](const std::string& nick) {
        // With no opener given, choosing this item does nothing.
        if (openQuery_) openQuery_(nick);
    });
}

}  // namespace quib
