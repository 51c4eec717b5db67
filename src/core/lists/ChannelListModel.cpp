/*
 * Collects the replies to our LIST into a table of channel name, member count and topic. request
 * counts the LISTs sent, and addEntry keeps an entry only while exactly one is open, so an older
 * listing that is still arriving cannot mix into the newer one. Entries gather in entries_ and
 * become rows when flush appends the new ones that pass the filter. visible_ holds indexes into
 * entries_ in shown order, and filtering and sorting rebuild or reorder only that vector. Sorting
 * waits for listEnd, abandon or a sort call, and sortRows moves the view's persistent indexes
 * along with their entries.
 */
#include "core/lists/ChannelListModel.h"

#include <algorithm>

#include "core/platform/Cp949.h"
#include "core/platform/Number.h"
#include "core/irc/IrcServer.h"
#include "core/irc/ParsedLine.h"

namespace quib {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Byte order with ASCII letters folded, the second byte of a two-byte character left alone.
int compareIgnoringCase(std::string_view a, std::string_view b) {
    const size_t common = std::min(a.size(), b.size());
    bool trail = false;
    for (size_t i = 0; i < common; ++i) {
        const unsigned char ca = static_cast<unsigned char>(trail ? a[i] : asciiLower(a[i]));
        const unsigned char cb = static_cast<unsigned char>(trail ? b[i] : asciiLower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        // Only reached after a match, so ca equals cb here and either string gives the same
        // answer.
        trail = !trail && ca >= 0x81 && ca <= 0xFE;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string_view cut(std::string_view text, size_t maxBytes) {
    return text.substr(0, cp949::prefixLength(text, maxBytes));
}

}  // namespace

ChannelListModel::ChannelListModel(QObject* parent) : QAbstractTableModel(parent) {}

// ---- the listing ----

void ChannelListModel::request(IrcServer& server) {
    // Only the first open request clears; a later one keeps the rows until the older listing ends.
    if (requests_ == 0) clearEntries();
    ++requests_;
    emit listingChanged();
    server.Send("LIST\r\n");
}

// With two LISTs out, the first answer's 321 arrives at 2 and clears nothing, its 323 drops the
// count to 1 and clears, and the second answer's 321 clears again before its entries are kept.
void ChannelListModel::listStart() {
    // Only the answer to our newest request fills the list.
    if (requests_ == 1) clearEntries();
}

void ChannelListModel::addReply(std::string_view params) {
    std::string_view rest;
    // nextToken skips leading spaces and leaves rest just past the first space after the name.
    const std::string_view name = nextToken(params, rest);
    if (name.empty() || name.front() == ':') return;  // no channel in it
    // "#chan 5 :topic"; some servers leave out the count or the topic.
    std::string_view topic = rest;
    std::optional<std::string_view> users;
    // A field that does not start with ':' is the count: "#chan 5 :topic" gives users "5" and
    // topic ":topic", while "#chan :topic" leaves users unset.
    if (!rest.empty() && rest.front() != ':') users = nextToken(rest, topic);
    if (!topic.empty() && topic.front() == ':') topic.remove_prefix(1);
    addEntry(name, users, topic);
}

void ChannelListModel::addEntry(std::string_view name, std::optional<std::string_view> users,
                                std::string_view topic) {
    if (requests_ != 1) return;  // nobody asked, or an older listing still running out
    // The cap is checked first, so dropped_ counts every reply over it, even one with an empty
    // name.
    if (entries_.size() >= kMaxEntries) {
        ++dropped_;
        return;
    }
    if (name.empty()) return;
    Entry entry;
    entry.name.assign(cut(name, kMaxNameBytes));
    if (users) {
        // Only all-digit fields are numbers, clamped to INT32_MAX; anything else, such as "5k", is
        // kept as at most 16 bytes of text and users stays -1.
        if (!users->empty() && std::all_of(users->begin(), users->end(), isDigit))
            entry.users = std::min<int64_t>(leadingNumber(*users), INT32_MAX);
        else
            entry.usersText.assign(cut(*users, 16));
    }
    while (!topic.empty() && (topic.back() == '\r' || topic.back() == '\n')) topic.remove_suffix(1);
    // Trailing CR and LF are gone before the cut; the topic is walked into the reused buffers, and
    // only its visible text is copied into the entry.
    walkAttributes(cut(topic, kMaxTopicBytes), visibleTopic_, runs_);
    entry.topic = visibleTopic_;
    entries_.push_back(std::move(entry));
}

void ChannelListModel::listEnd() {
    if (requests_ == 0) return;
    if (--requests_ > 0) {
        // The listing of an older request ended; the newer one's follows.
        clearEntries();
        return;
    }
    // Pending entries become rows before the one sort, so the sort orders every row.
    flush();
    sortRows();
    emit listingChanged();
}

void ChannelListModel::abandon() {
    if (requests_ == 0) return;
    // Drops all open requests at once, so replies that still come in add nothing.
    requests_ = 0;
    flush();
    sortRows();
    emit listingChanged();
}

void ChannelListModel::flush() {
    // Nothing new since the last flush: no rows and no signal.
    if (flushed_ == entries_.size()) return;
    std::vector<int32_t> fresh;
    for (size_t i = flushed_; i < entries_.size(); ++i)
        if (passesFilter(entries_[i])) fresh.push_back(int32_t(i));
    flushed_ = entries_.size();
    if (!fresh.empty()) {
        // While the listing arrives new rows go to the end; they are sorted when it ends.
        const int first = int(visible_.size());
        beginInsertRows({}, first, first + int(fresh.size()) - 1);
        visible_.insert(visible_.end(), fresh.begin(), fresh.end());
        endInsertRows();
    }
    emit listingChanged();
}

// A full reset because entries_ and visible_ empty together; dropped_ starts over with them.
void ChannelListModel::clearEntries() {
    beginResetModel();
    entries_.clear();
    visible_.clear();
    flushed_ = 0;
    dropped_ = 0;
    endResetModel();
}

// ---- filter and sort ----

bool ChannelListModel::passesFilter(const Entry& entry) const {
    // An empty filter passes everything; otherwise a match in the name or in the visible topic is
    // enough.
    return filter_.empty() || cp949::containsIgnoringCase(entry.name, filter_) ||
           cp949::containsIgnoringCase(entry.topic, filter_);
}

void ChannelListModel::setFilter(const QString& text) {
    // Converted to CP949 so it compares byte for byte with the stored names and topics.
    std::string filter = cp949::fromUnicode(text);
    if (filter == filter_) return;
    filter_ = std::move(filter);
    beginResetModel();
    visible_.clear();
    // Only flushed entries are scanned; later ones meet the new filter in flush.
    for (size_t i = 0; i < flushed_; ++i)
        if (passesFilter(entries_[i])) visible_.push_back(int32_t(i));
    if (sortColumn_ >= 0)  // without a column they are in arrival order already
        std::stable_sort(visible_.begin(), visible_.end(),
                         [this](int32_t a, int32_t b) { return rowLess(a, b); });
    endResetModel();
    emit listingChanged();
}

bool ChannelListModel::rowLess(int32_t a, int32_t b) const {
    // With no column chosen, rows keep entry order, which is the order the server sent them in.
    if (sortColumn_ < 0) return a < b;
    const Entry& x = entries_[size_t(a)];
    const Entry& y = entries_[size_t(b)];
    int order = 0;
    switch (sortColumn_) {
        case UsersColumn:
            // A count that was no number is -1, so it comes before every real count when
            // ascending.
            order = x.users < y.users ? -1 : (x.users > y.users ? 1 : 0);
            break;
        case TopicColumn:
            order = compareIgnoringCase(x.topic, y.topic);
            break;
        default:
            break;
    }
    // Ties, and the Name column, which sets no order above, fall back to the name; descending
    // reverses this tie-break too.
    if (order == 0) order = compareIgnoringCase(x.name, y.name);
    return sortOrder_ == Qt::AscendingOrder ? order < 0 : order > 0;
}

void ChannelListModel::sort(int column, Qt::SortOrder order) {
    // Column numbers past the table are ignored, and any negative one means server order.
    if (column >= ColumnCount) return;
    sortColumn_ = column < 0 ? -1 : column;  // -1: the order the server listed them in
    sortOrder_ = order;
    sortRows();
}

void ChannelListModel::sortRows() {
    // Fewer than two rows cannot change order, so no layout signals are sent.
    if (visible_.size() < 2) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int32_t> entryOfPersistent;
    entryOfPersistent.reserve(size_t(before.size()));
    // Each persistent index is remembered by the entry it shows, not by its row.
    for (const QModelIndex& index : before)
        entryOfPersistent.push_back(visible_[size_t(index.row())]);

    std::stable_sort(visible_.begin(), visible_.end(),
                     [this](int32_t a, int32_t b) { return rowLess(a, b); });

    if (!before.isEmpty()) {
        // -1 marks entries that are not rows; every persistent index came from a row, so none maps
        // to -1.
        std::vector<int32_t> rowOfEntry(entries_.size(), -1);
        for (size_t row = 0; row < visible_.size(); ++row)
            rowOfEntry[size_t(visible_[row])] = int32_t(row);
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after.push_back(
                index(rowOfEntry[size_t(entryOfPersistent[size_t(i)])], before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- the table ----

int ChannelListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(visible_.size());
}

int ChannelListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ChannelListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Entry& entry = entryAt(index.row());
    // Tooltips are answered for the topic column only, with the same text that is shown.
    if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && index.column() == TopicColumn)) {
        switch (index.column()) {
            case NameColumn:
                return cp949::toUnicode(entry.name);
            case UsersColumn:
                // The number when the field was one, otherwise the field as the server sent it.
                return entry.users >= 0 ? QString::number(entry.users)
                                        : cp949::toUnicode(entry.usersText);
            case TopicColumn:
                return cp949::toUnicode(entry.topic);
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == UsersColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ChannelListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display text; rows have no header text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case NameColumn:
            return QStringLiteral("채널");
        case UsersColumn:
            return QStringLiteral("인원");
        case TopicColumn:
            return QStringLiteral("주제");
        default:
            return {};
    }
}

}  // namespace quib
