#pragma once
// Draws the members the server reports as away greyed in a channel's nick list.
#include <QStyledItemDelegate>

namespace quib {

class AwayMemberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace quib
