#pragma once
// The favourite channels of the main window's pane, each marked or not for joining on its own
// after the server's welcome.  favorite.ini keeps them: one section per channel, named with
// the channel's bytes, holding "AutoJoin" (1 or 0; a section without it counts as marked).
//
// Rows stay in the order the pane has always shown: by the channel's text, compared as the
// user's locale sorts it.  The list checks for nothing: the same channel may be added twice.
#include <QAbstractListModel>
#include <QString>
#include <string>
#include <vector>

namespace quib {

class AppPaths;

class FavoritesModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The channel's bytes, as a QByteArray; Qt::DisplayRole gives its text and
    // Qt::CheckStateRole the auto-join mark.
    static constexpr int ChannelRole = Qt::UserRole;

    explicit FavoritesModel(const AppPaths& paths, QObject* parent = nullptr);

    // The rows become the sections of favorite.ini, in place of whatever was listed.
    void load();
    // Writes the mark of every row.  Last row to first: of two rows for one section (a
    // channel twice, or two spellings the file takes as one), the higher row is written last
    // and wins.
    void save() const;

    int count() const { return int(favorites_.size()); }
    const std::string& channelAt(int row) const { return favorites_[size_t(row)].channel; }
    bool autoJoinAt(int row) const { return favorites_[size_t(row)].autoJoin; }
    // The row the new favourite took.
    int add(const std::string& channel, bool autoJoin);
    // Gone from favorite.ini at once as well, not only at the next save.
    void remove(int row);
    void setAutoJoin(int row, bool on);
    // The marked channels, top row first: what the welcome joins.
    std::vector<std::string> autoJoinChannels() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The pane's check box: Qt::CheckStateRole sets the auto-join mark.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    struct Favorite {
        std::string channel;  // CP949, exactly as stored or joined
        QString caption;      // its text, the sort key
        bool autoJoin = false;
    };
    bool validRow(int row) const { return row >= 0 && row < count(); }
    // Before the rows of an equal text, as the pane has always placed a new entry.
    int insertionRow(const QString& caption) const;

    const AppPaths& paths_;
    std::vector<Favorite> favorites_;
};

}  // namespace quib
