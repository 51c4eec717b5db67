/*
 * Shows the favourites model in a flat, read-only list of single rows, with "<<" and "Del" buttons
 * under it and a popup menu on right click. Every action works on the one selected row, which
 * selectedFavorite finds. Removals and auto-join marks go straight to the model. Joining and
 * adding only emit joinRequested and addRequested, and the window carries them out. The popup's
 * check mark is read from the model each time the menu opens and after each toggle.
 */
#include "ui/app/FavoritesPane.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/lists/FavoritesModel.h"
#include "ui/app/PaneTitle.h"

namespace quib {

FavoritesPane::FavoritesPane(FavoritesModel& favorites, QWidget* parent)
    : QFrame(parent), favorites_(favorites) {
    setObjectName("Favorites");
    // The narrowest the splitter beside the joined-channel list can make the pane.
    setMinimumWidth(50);
    // The model keeps the favourites in their order; the pane only shows them.
    FavoritesList = new QTreeView(this);
    FavoritesList->setObjectName("FavoritesList");
    FavoritesList->setModel(&favorites_);
    FavoritesList->setHeaderHidden(true);
    FavoritesList->setRootIsDecorated(false);
    FavoritesList->setItemsExpandable(false);
    // With single selection there is at most one selected row, so selectedFavorite's front() is
    // the whole answer. Whole rows are selected, nothing is editable, and right clicks go to
    // FavoritesListContextMenu instead of a default menu.
    FavoritesList->setSelectionMode(QAbstractItemView::SingleSelection);
    FavoritesList->setSelectionBehavior(QAbstractItemView::SelectRows);
    FavoritesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FavoritesList->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    FavoritesAdd = new QPushButton("<<", Panel3);
    FavoritesAdd->setObjectName("FavoritesAdd");
    FavoritesDel = new QPushButton("Del", Panel3);
    FavoritesDel->setObjectName("FavoritesDel");
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    for (QPushButton* button : {FavoritesAdd, FavoritesDel}) {
        // Narrow favourites panes still show both buttons.
        button->setMinimumWidth(20);
        // An ignored width lets the layout share the strip between the two buttons whatever their
        // captions ask for, and the 20-pixel floor keeps each one clickable.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        buttons->addWidget(button);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new PaneTitle("FavoritesPanel", QStringLiteral("채널즐겨찾기"), this));
    // Stretch 1: the list takes all the height left after the title and the button strip.
    column->addWidget(FavoritesList, 1);
    column->addWidget(Panel3);

    FavoritesPopup = new QMenu(this);
    FavoritesPopup->setObjectName("FavoritesPopup");
    // The action stays in the menu's list; setParent only makes the pane its QObject owner.
    auto addItem = [this](const char* name, const QString& caption) {
        QAction* item = FavoritesPopup->addAction(caption);
        item->setObjectName(name);
        item->setParent(this);
        return item;
    };
    // The join entry runs the double-click slot, so both act on the selected row rather than on a
    // clicked index.
    QAction* FavoritesJoin = addItem("FavoritesJoin", QStringLiteral("선택한 채널에 입장하기"));
    FavoritesAutoJoin = addItem("FavoritesAutoJoin",
                                QStringLiteral("선택한 채널을 프로그램 시작할때 자동으로 입장"));
    // Checkable, its mark shows the selected favourite's auto-join flag, as
    // FavoritesListContextMenu and FavoritesAutoJoinClick set it.
    FavoritesAutoJoin->setCheckable(true);
    QAction* N15 = addItem("N15", QStringLiteral("선택한 채널을 삭제하기"));

    connect(FavoritesList, &QAbstractItemView::doubleClicked, this,
            &FavoritesPane::FavoritesListDblClick);
    connect(FavoritesList, &QWidget::customContextMenuRequested, this,
            &FavoritesPane::FavoritesListContextMenu);
    connect(FavoritesAdd, &QPushButton::clicked, this, &FavoritesPane::addRequested);
    connect(FavoritesDel, &QPushButton::clicked, this, &FavoritesPane::FavoritesDelClick);
    connect(FavoritesJoin, &QAction::triggered, this, &FavoritesPane::FavoritesListDblClick);
    connect(FavoritesAutoJoin, &QAction::triggered, this, &FavoritesPane::FavoritesAutoJoinClick);
    connect(N15, &QAction::triggered, this, &FavoritesPane::FavoritesDelClick);
}

// selectedRows gives one index for each fully selected row, which with single selection is zero or
// one, so -1 stands for none. After a click on the third favourite it returns 2.
int FavoritesPane::selectedFavorite() const {
    const QModelIndexList selected = FavoritesList->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

void FavoritesPane::FavoritesListDblClick() {
    const int row = selectedFavorite();
    // With no selection nothing is emitted; otherwise the model's channel name for that row goes
    // to the window.
    if (row >= 0) emit joinRequested(favorites_.channelAt(row));
}

void FavoritesPane::FavoritesDelClick() {
    favorites_.remove(selectedFavorite());
}

void FavoritesPane::FavoritesAutoJoinClick() {
    const int row = selectedFavorite();
    if (row < 0) return;
    // The flag is flipped from the model's value, not from the action's own check state, which the
    // trigger has already toggled. A row marked true becomes false.
    favorites_.setAutoJoin(row, !favorites_.autoJoinAt(row));
    // The mark is then read back from the model, so the menu shows what was stored.
    FavoritesAutoJoin->setChecked(favorites_.autoJoinAt(row));
}

void FavoritesPane::FavoritesListContextMenu(const QPoint& pos) {
    const int row = selectedFavorite();
    // Without a selection the menu does not open. The mark is cleared so that no earlier row's
    // mark is left on it.
    if (row < 0) {
        FavoritesAutoJoin->setChecked(false);
        return;
    }
    FavoritesAutoJoin->setChecked(favorites_.autoJoinAt(row));
    // The signal's position is in viewport coordinates, so it is mapped through the viewport
    // rather than through the view.
    FavoritesPopup->popup(FavoritesList->viewport()->mapToGlobal(pos));
}

}  // namespace quib
