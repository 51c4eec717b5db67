/*
 * Holds the joined channels as a flat Qt table model, each item with its name, member count, topic
 * and unread tally. Lookups by name use the server's folding rules. Topics and counts reach views
 * only when they change. Unread growth is gathered and announced once per event-loop turn through
 * a queued call to tellUnread, with unreadQueued_ keeping that call single.
 */
#include "core/channel/JoinedChannelModel.h"

#include "core/channel/DisplayEncoding.h"
#include "core/platform/Cp949.h"

namespace quib {

JoinedChannelModel::JoinedChannelModel(QObject* parent) : QAbstractTableModel(parent) {}

void JoinedChannelModel::append(const std::string& channel) {
    const int row = count();
    beginInsertRows({}, row, row);
    items_.push_back(Item{channel, 0, {}});
    endInsertRows();
    // Emitted after endInsertRows, so a listener that follows the row finds it already in the
    // model.
    emit selectedChanged(row);
}

int JoinedChannelModel::findPrefix(std::string_view text) const {
    const std::string folded = rules_.fold(text);
    for (int i = 0; i < count(); ++i)
        if (rules_.fold(items_[i].name).starts_with(folded)) return i;
    return -1;
}

int JoinedChannelModel::findExact(std::string_view text) const {
    // Asked for each unseen line of a channel: its own name, as the list holds it, is found
    // without folding; only another spelling of it is compared by the server's rules.
    for (int i = 0; i < count(); ++i)
        if (items_[i].name == text) return i;
    for (int i = 0; i < count(); ++i)
        if (rules_.equal(items_[i].name, text)) return i;
    return -1;
}

void JoinedChannelModel::setDetails(int row, int members, std::string_view topic) {
    if (row < 0 || row >= count()) return;
    Item& item = items_[size_t(row)];
    // An unchanged row returns early, so a repeated topic or count asks for no repaint; only
    // columns 1 and 2 are reported, since the name is untouched.
    if (item.members == members && item.topic == topic) return;
    item.members = members;
    item.topic.assign(topic);
    emit dataChanged(index(row, 1), index(row, 2));
}

void JoinedChannelModel::addUnread(std::string_view channel) {
    const int row = findExact(channel);
    // A line for a channel that is not in the list is dropped without queuing anything.
    if (row < 0) return;
    Item& item = items_[size_t(row)];
    ++item.unread;
    item.unreadToTell = true;
    // While a call is queued, further lines only raise counts: 50 lines in one turn queue one
    // tellUnread and one repaint of that row.
    if (unreadQueued_) return;
    unreadQueued_ = true;
    QMetaObject::invokeMethod(this, &JoinedChannelModel::tellUnread, Qt::QueuedConnection);
}

void JoinedChannelModel::tellUnread() {
    unreadQueued_ = false;
    // Rows may have come and gone since; the mark travels with its item.
    for (int row = 0; row < count(); ++row) {
        Item& item = items_[size_t(row)];
        if (!item.unreadToTell) continue;
        item.unreadToTell = false;
        // The whole row is reported, since both the name column's caption and UnreadRole change.
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
}

void JoinedChannelModel::clearUnread(std::string_view channel) {
    const int row = findExact(channel);
    // An already-read channel emits nothing, so looking at a window again costs no repaint.
    if (row < 0 || items_[size_t(row)].unread == 0) return;
    items_[size_t(row)].unread = 0;
    // The pending mark is dropped too, so a queued tellUnread does not report this row again.
    items_[size_t(row)].unreadToTell = false;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void JoinedChannelModel::removeAt(int row) {
    if (row < 0 || row >= count()) return;
    beginRemoveRows({}, row, row);
    items_.erase(items_.begin() + row);
    endRemoveRows();
}

void JoinedChannelModel::clear() {
    if (items_.empty()) return;
    beginResetModel();
    items_.clear();
    endResetModel();
}

int JoinedChannelModel::rowCount(const QModelIndex& parent) const {
    // A valid parent would mean a child level, and this flat table has none.
    return parent.isValid() ? 0 : count();
}

int JoinedChannelModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant JoinedChannelModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Item& item = items_[size_t(index.row())];
    if (role == UnreadRole) return item.unread;
    if (role == Qt::ToolTipRole && item.unread > 0)
        return QStringLiteral("읽지 않은 줄 %1").arg(item.unread);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case 0:
            if (item.unread > 0)
                return QStringLiteral("%1 (%2)").arg(cp949::toUnicode(item.name)).arg(item.unread);
            return cp949::toUnicode(item.name);
        case 1:
            return item.members > 0 ? QString::number(item.members) : QString();
        default: {
            // One line of plain text: attribute codes and line breaks are left out.
            QString topic = DisplayEncoding::toUnicode(item.topic);
            topic.removeIf([](QChar c) { return c.unicode() < 0x20; });
            return topic;
        }
    }
}

QVariant JoinedChannelModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case 0:
            return QStringLiteral("채널이름");
        case 1:
            return QStringLiteral("인원수");
        case 2:
            return QStringLiteral("토픽");
    }
    return {};
}

}  // namespace quib
