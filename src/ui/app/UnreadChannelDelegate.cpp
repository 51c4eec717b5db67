/*
 * Bolds each joined-channel row whose UnreadRole is above zero; a missing value reads as 0 and
 * keeps the default style.
 */
#include "ui/app/UnreadChannelDelegate.h"

#include "core/channel/JoinedChannelModel.h"

namespace quib {

void UnreadChannelDelegate::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.data(JoinedChannelModel::UnreadRole).toInt() > 0) option->font.setBold(true);
}

}  // namespace quib
