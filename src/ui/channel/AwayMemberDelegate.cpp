/*
 * Greys a nick-list row whose model marks it away: after the default style setup, both normal and
 * selected text take the palette's disabled text colour.
 */
#include "ui/channel/AwayMemberDelegate.h"

#include "core/channel/NickListModel.h"

namespace quib {

void AwayMemberDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(NickListModel::AwayRole).toBool()) return;
    const QColor grey = option->palette.color(QPalette::Disabled, QPalette::Text);
    option->palette.setColor(QPalette::Text, grey);
    option->palette.setColor(QPalette::HighlightedText, grey);
}

}  // namespace quib
