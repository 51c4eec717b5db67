#pragma once
// A list's column header that measures its sections in the font it draws them in.
//
// QHeaderView measures every section in bold, in case a selected column is drawn highlighted.
// Our lists never highlight one, and the bold measuring alone loads the bold face of the Korean
// font (about 2.4 MB of the program's memory) in a window that never shows a bold letter.
#include <QHeaderView>

class QTreeView;

namespace quib {

class PlainHeaderView : public QHeaderView {
    Q_OBJECT
public:
    // Gives `tree` a plain header set up like the one QTreeView makes (movable sections, the
    // last one stretched, titles on the left).  Call it before the tree's header is touched.
    static PlainHeaderView* installOn(QTreeView& tree);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    explicit PlainHeaderView(QWidget* parent);
};

}  // namespace quib
