#pragma once
// Draws the joined-channel list: a channel with unseen lines in bold.
#include <QStyledItemDelegate>

namespace quib {

class UnreadChannelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace quib
