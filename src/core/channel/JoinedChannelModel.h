#pragma once
// The main window's list of joined channels, in order of insertion.  Three columns
// ("채널이름", "인원수", "토픽"): the name, the member count and the topic as last told.  A
// channel with lines the user has not seen shows their count after its name ("#a (3)") and
// tells it in UnreadRole, which the view draws in bold.
#include <QAbstractTableModel>
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/NameRules.h"

namespace quib {

class JoinedChannelModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The number of unseen lines (int) of a row, in every column.
    static constexpr int UnreadRole = Qt::UserRole + 1;

    explicit JoinedChannelModel(QObject* parent = nullptr);

    void append(const std::string& channel);
    // The list view's own search, with names compared as the server folds them: first item
    // whose caption begins with / equals the text; -1 when none.
    int findPrefix(std::string_view text) const;
    int findExact(std::string_view text) const;
    void removeAt(int row);
    void setNameRules(const NameRules& rules) { rules_ = rules; }
    void clear();
    int count() const { return static_cast<int>(items_.size()); }
    const std::string& at(int row) const { return items_[row].name; }
    // The row's member count and topic (CP949 or UTF-8 bytes); views hear only of a change.
    void setDetails(int row, int members, std::string_view topic);

    // A line arrived in the channel while its window was not looked at / the window has been.
    // The count is current at once; views hear of the rows whose count grew once, at the end
    // of the turn of the event loop, however many lines arrived in it (a busy channel behind
    // the window the user types in must not lay out the list for every line).
    void addUnread(std::string_view channel);
    void clearUnread(std::string_view channel);
    int unread(int row) const { return items_[size_t(row)].unread; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The row most recently appended or looked up for removal (the main window's
    // selectedChannelItem follows it).
    void selectedChanged(int row);

private:
    struct Item {
        std::string name;
        int members = 0;
        std::string topic;
        int unread = 0;
        bool unreadToTell = false;
    };
    // Tells the views of every row whose unread count grew since the last time.
    void tellUnread();

    std::vector<Item> items_;
    bool unreadQueued_ = false;
    NameRules rules_;
};

}  // namespace quib
