#include "core/channel/JoinedChannelModel.h"

#include "core/platform/Cp949.h"

namespace quib {

JoinedChannelModel::JoinedChannelModel(QObject* parent) : QAbstractTableModel(parent) {}

void JoinedChannelModel::append(const std::string& channel) {
    const int row = count();
    beginInsertRows({}, row, row);
    items_.push_back(channel);
    endInsertRows();
    emit selectedChanged(row);
}

int JoinedChannelModel::findPrefix(std::string_view text) const {
    for (int i = 0; i < count(); ++i)
        if (cp949::startsWithIgnoringCase(items_[i], text)) return i;
    return -1;
}

int JoinedChannelModel::findExact(std::string_view text) const {
    for (int i = 0; i < count(); ++i)
        if (items_[i].size() == text.size() && cp949::startsWithIgnoringCase(items_[i], text))
            return i;
    return -1;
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
    if (index.column() != 0) return QString();
    return cp949::toUnicode(items_[size_t(index.row())]);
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
