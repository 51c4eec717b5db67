#pragma once
// Every channel the server lists for a LIST of ours: name, member count and topic (its
// attribute codes left out), three columns that sort and a filter over name and topic.
//
// A big network lists tens of thousands of channels in one go.  Entries wait in the store
// until the connection has finished a read and then become rows with one insertion, sorting
// happens once when the listing ends (or when the user picks a column), and nothing is laid out
// per entry.  Replies nobody asked for add nothing.
#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/AttributeWalk.h"
#include "core/irc/ChannelListing.h"

namespace quib {

class IrcServer;

class ChannelListModel : public QAbstractTableModel, public ChannelListing {
    Q_OBJECT
public:
    enum Column { NameColumn, UsersColumn, TopicColumn, ColumnCount };

    // A server may list without end; entries beyond this are counted, not kept, so a listing
    // never costs more than some tens of megabytes.
    static constexpr size_t kMaxEntries = 100000;
    // Longer names and topics are cut (on a character boundary); a reply line may hold 8 KiB.
    static constexpr size_t kMaxNameBytes = 200;
    static constexpr size_t kMaxTopicBytes = 512;

    struct Entry {
        std::string name;       // as the server sent it: it goes back in a JOIN
        std::string topic;      // the visible bytes, attribute codes left out
        int64_t users = -1;     // -1: the field was no number
        std::string usersText;  // the field as sent, when it was no number
    };

    explicit ChannelListModel(QObject* parent = nullptr);

    // ---- the listing ----
    // Sends LIST; the replies that follow fill the list.  A request while a listing is still
    // arriving starts over with the answer to the newer one.
    void request(IrcServer& server);
    // A LIST of ours is unanswered: the listing replies belong to it (and not to the log).
    bool arriving() const override { return requests_ > 0; }
    void listStart() override;  // 321
    // 322, "<channel> <users> :<topic>" after our nick.
    void addReply(std::string_view params);
    void addEntry(std::string_view name, std::optional<std::string_view> users,
                  std::string_view topic) override;
    void listEnd() override;  // 323
    // The connection ended or the server refused: the rows so far stay.
    void abandon() override;
    // Entries received since the last call become rows, with one insertion.
    void flush() override;

    // Entries kept (rows and those still waiting for the next flush); entries beyond the cap.
    size_t total() const { return entries_.size(); }
    size_t dropped() const { return dropped_; }
    // The entry of a row as it is shown (filtered and sorted).
    const Entry& entryAt(int row) const { return entries_[size_t(visible_[size_t(row)])]; }

    // Rows whose name or topic contains the text, without regard to ASCII case.
    void setFilter(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // Arriving began or ended, or the counts changed.
    void listingChanged();

private:
    void clearEntries();
    bool passesFilter(const Entry& entry) const;
    // Sorts the shown rows by the chosen column, keeping the view's selection on its entries.
    void sortRows();
    bool rowLess(int32_t a, int32_t b) const;

    std::vector<Entry> entries_;
    std::vector<int32_t> visible_;  // indexes into entries_, in shown order
    size_t flushed_ = 0;            // entries_ from here on are not rows yet
    size_t dropped_ = 0;
    int requests_ = 0;  // LISTs sent and not yet ended
    std::string filter_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    // The attribute walk's buffers, reused for every topic.
    std::string visibleTopic_;
    std::vector<StyleRun> runs_;
};

}  // namespace quib
