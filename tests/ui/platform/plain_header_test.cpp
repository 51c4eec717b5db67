// The lists' headers measure their titles in the font they draw them in, not in bold.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeView>

#include "support/TestApp.h"
#include "ui/platform/PlainHeaderView.h"

namespace quib {
namespace {

TEST(PlainHeader, MeasuresTheTitleInThePlainFontAndLeavesRoomForTheSortArrow) {
    test::ensureApplication();
    const QString title = QStringLiteral("Members WWWW 채널이름");
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({title, QStringLiteral("토픽")});

    QTreeView stock;
    stock.setModel(&model);
    QTreeView plain;
    PlainHeaderView::installOn(plain);
    plain.setModel(&model);

    const int plainWidth = plain.header()->sectionSizeHint(0);
    // The whole title fits, and no more is asked than the plain letters need: a bold measure
    // would ask for the width of bold letters.
    EXPECT_GE(plainWidth, plain.header()->fontMetrics().horizontalAdvance(title));
    EXPECT_LT(plainWidth, stock.header()->sectionSizeHint(0));
    // Set up like the header a tree makes for itself.
    EXPECT_TRUE(plain.header()->stretchLastSection());
    EXPECT_TRUE(plain.header()->sectionsMovable());
    EXPECT_EQ(plain.header()->defaultAlignment(), Qt::AlignLeft | Qt::AlignVCenter);

    plain.setSortingEnabled(true);
    EXPECT_GT(plain.header()->sectionSizeHint(0), plainWidth);
}

}  // namespace
}  // namespace quib
