#pragma once
// The favourites pane of the main window: the core's favourites with their auto-join marks, the
// "<<" and "Del" buttons and the popup menu.  Marks and removals go straight to the model; a
// join and an addition need the session and the joined-channel list, so the pane asks for them.
#include <QFrame>
#include <string>

class QAction;
class QMenu;
class QPushButton;
class QTreeView;

namespace quib {

class FavoritesModel;

class FavoritesPane : public QFrame {
    Q_OBJECT
public:
    FavoritesPane(FavoritesModel& favorites, QWidget* parent);

signals:
    // A double click or "선택한 채널에 입장하기" on a favourite.
    void joinRequested(const std::string& channel);
    // "<<": the channel selected in the joined-channel list becomes a favourite.
    void addRequested();

private:
    void FavoritesListDblClick();
    void FavoritesAutoJoinClick();
    void FavoritesDelClick();  // "Del" and "선택한 채널을 삭제하기"
    void FavoritesListContextMenu(const QPoint& pos);
    // The favourite's row; -1 when none is selected.
    int selectedFavorite() const;

    FavoritesModel& favorites_;
    QTreeView* FavoritesList = nullptr;
    QPushButton* FavoritesAdd = nullptr;
    QPushButton* FavoritesDel = nullptr;
    QMenu* FavoritesPopup = nullptr;
    QAction* FavoritesAutoJoin = nullptr;
};

}  // namespace quib
