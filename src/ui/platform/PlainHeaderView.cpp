/*
 * Replaces QHeaderView's bold measuring with one that uses the section's own font role, or else
 * the header's font, so sizes match what is drawn. installOn builds the header with the tree as
 * its parent and hands it over with setHeader; Qt then calls sectionSizeFromContents whenever it
 * needs section sizes.
 */
#include "ui/platform/PlainHeaderView.h"

#include <QIcon>
#include <QPixmap>
#include <QStyleOptionHeader>
#include <QTreeView>

namespace quib {

PlainHeaderView::PlainHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

PlainHeaderView* PlainHeaderView::installOn(QTreeView& tree) {
    auto* header = new PlainHeaderView(&tree);
    tree.setHeader(header);
    header->setSectionsMovable(true);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return header;
}

QSize PlainHeaderView::sectionSizeFromContents(int logicalIndex) const {
    if (!model()) return {};
    // Polishing first makes font() and style() reflect any style sheet before measuring.
    ensurePolished();
    const QVariant hint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    // A size hint from the model wins outright, and no measuring is done.
    if (hint.isValid()) return hint.toSize();

    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    option.fontMetrics = QFontMetrics(font.canConvert<QFont>() ? font.value<QFont>() : this->font());
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant decoration =
        model()->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    option.icon = decoration.value<QIcon>();
    // A decoration may be stored as a pixmap instead of an icon; either one widens the section.
    if (option.icon.isNull()) option.icon = decoration.value<QPixmap>();
    // Room for the arrow is reserved on every section while the indicator is shown, so widths stay
    // the same when sorting moves to another column.
    if (isSortIndicatorShown()) option.sortIndicator = QStyleOptionHeader::SortDown;
    return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
}

}  // namespace quib
