#pragma once
// The member list's context menu in a channel window: whois, member modes, kick and ban, the
// DCC offers and the one-off message, for the members selected in the list.  The modes go to
// every selected member; the rest to the top one.
#include <QMenu>
#include <functional>
#include <string>
#include <vector>

class QTreeView;

namespace quib {

class ChannelCommands;
class IrcServer;
class NickListModel;

class NickPopupMenu : public QMenu {
    Q_OBJECT
public:
    // openQuery: "귓속말하기(Query)" for the nick; the window opens its message dialog.
    NickPopupMenu(QTreeView& memberList, const NickListModel& members, ChannelCommands& commands,
                  IrcServer& server, std::function<void(const std::string& nick)> openQuery,
                  QWidget* parent);

    // At a point of the member list's viewport (its context-menu request).
    void NickPopupRequested(const QPoint& position);
    // Nicks of the selected entries, top first.
    std::vector<std::string> selectedNicks() const;

private:
    void item(const char* name, const QString& caption, std::function<void()> handler);
    // Runs the action for the top selected member, when there is one.
    void forTopNick(const std::function<void(const std::string&)>& action) const;

    // The items of statuses only some servers have, shown where this one has them.
    void offerServerStatuses();

    void N5Click();
    void MemberModeClick(const char* mode);
    void N3Click();
    void Ban1Click();
    void KickBan1Click();
    void DCC1Click();
    void N111Click();
    void Query1Click();
    void Ignore1Click();

    QTreeView& memberList_;
    const NickListModel& members_;
    ChannelCommands& commands_;
    IrcServer& server_;
    std::function<void(const std::string&)> openQuery_;
};

}  // namespace quib
