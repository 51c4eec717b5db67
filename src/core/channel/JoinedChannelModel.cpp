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
    emit selectedChanged(row);
}

int JoinedChannelModel::findPrefix(std::string_view text) const {
    const std::string folded = rules_.fold(text);
    for (int i = 0; i < count(); ++i)
        if (rules_.fold(items_[i].name).starts_with(folded)) return i;
    return -1;
}

int JoinedChannelModel::findExact(std::string_view text) const {
    for (int i = 0; i < count(); ++i)
        if (rules_.equal(items_[i].name, text)) return i;
    return -1;
}

void JoinedChannelModel::setDetails(int row, int members, std::string_view topic) {
    if (row < 0 || row >= count()) return;
    Item& item = items_[size_t(row)];
    if (item.members == members && item.topic == topic) return;
    item.members = members;
    item.topic.assign(topic);
    emit dataChanged(index(row, 1), index(row, 2));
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
    return parent.isValid() ? 0 : count();
}

int JoinedChannelModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant JoinedChannelModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count() || role != Qt::DisplayRole) return {};
    const Item& item = items_[size_t(index.row())];
    switch (index.column()) {
        case 0:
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
