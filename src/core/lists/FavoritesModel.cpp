/*
 * Keeps the favourite channels as a list model sorted by their shown caption, loaded from an INI
 * file whose section names are the channels. Each channel is kept as raw bytes, its caption is
 * that channel converted to Unicode, and the AutoJoin key sets the checkbox. Rows are inserted at
 * insertionRow so the list stays in locale order. remove erases its section from the file at once,
 * while add and setAutoJoin reach the file only through save.
 */
#include "core/lists/FavoritesModel.h"

#include <algorithm>

#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"

namespace quib {

namespace {
constexpr const char* kAutoJoinKey = "AutoJoin";
}  // namespace

FavoritesModel::FavoritesModel(const AppPaths& paths, QObject* parent)
    : QAbstractListModel(parent), paths_(paths) {}

void FavoritesModel::load() {
    const IniFile file(paths_.favoriteIni());
    beginResetModel();
    favorites_.clear();
    for (const std::string& section : file.sections()) {
        Favorite favorite{section, cp949::toUnicode(section),
                          file.readBool(section, kAutoJoinKey, true)};
        // Inserting at the sorted place while the reset is open keeps favorites_ ordered from the
        // start.
        const int row = insertionRow(favorite.caption);
        favorites_.insert(favorites_.begin() + row, std::move(favorite));
    }
    endResetModel();
}

void FavoritesModel::save() const {
    std::vector<IniFile::Setting> settings;
    settings.reserve(favorites_.size());
    // Written in reverse of the shown order, one AutoJoin value per channel as "1" or "0".
    for (auto it = favorites_.rbegin(); it != favorites_.rend(); ++it)
        settings.push_back({it->channel, kAutoJoinKey, it->autoJoin ? "1" : "0"});
    paths_.favorites().writeStrings(settings);
}

int FavoritesModel::insertionRow(const QString& caption) const {
    // lower_bound needs favorites_ sorted by this same localeAwareCompare, and every insertion
    // goes through here, which keeps that true. A new caption equal to an existing one goes before
    // it.
    const auto at = std::lower_bound(favorites_.begin(), favorites_.end(), caption,
                                     [](const Favorite& favorite, const QString& text) {
                                         return favorite.caption.localeAwareCompare(text) < 0;
                                     });
    return int(at - favorites_.begin());
}

// Duplicates are not looked for, and nothing is written until save.
int FavoritesModel::add(const std::string& channel, bool autoJoin) {
    Favorite favorite{channel, cp949::toUnicode(channel), autoJoin};
    const int row = insertionRow(favorite.caption);
    beginInsertRows({}, row, row);
    favorites_.insert(favorites_.begin() + row, std::move(favorite));
    endInsertRows();
    return row;
}

void FavoritesModel::remove(int row) {
    if (!validRow(row)) return;
    // Copied before the erase, which destroys the favourite it comes from.
    const std::string channel = favorites_[size_t(row)].channel;
    beginRemoveRows({}, row, row);
    favorites_.erase(favorites_.begin() + row);
    endRemoveRows();
    paths_.favorites().eraseSection(channel);
}

void FavoritesModel::setAutoJoin(int row, bool on) {
    // An unchanged value sends no dataChanged.
    if (!validRow(row) || favorites_[size_t(row)].autoJoin == on) return;
    favorites_[size_t(row)].autoJoin = on;
    const QModelIndex changed = index(row, 0);
    emit dataChanged(changed, changed, {Qt::CheckStateRole});
}

std::vector<std::string> FavoritesModel::autoJoinChannels() const {
    std::vector<std::string> channels;
    for (const Favorite& favorite : favorites_)
        if (favorite.autoJoin) channels.push_back(favorite.channel);
    return channels;
}

int FavoritesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant FavoritesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !validRow(index.row()) || index.column() != 0) return {};
    const Favorite& favorite = favorites_[size_t(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return favorite.caption;
        case Qt::CheckStateRole:
            return favorite.autoJoin ? Qt::Checked : Qt::Unchecked;
        case ChannelRole:
            return QByteArray(favorite.channel.data(), qsizetype(favorite.channel.size()));
        default:
            return {};
    }
}

Qt::ItemFlags FavoritesModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool FavoritesModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || !validRow(index.row())) return false;
    // Any check state other than Checked turns auto-join off; true is returned even when nothing
    // changed.
    setAutoJoin(index.row(), value.toInt() == Qt::Checked);
    return true;
}

}  // namespace quib
