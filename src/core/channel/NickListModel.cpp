#include "core/channel/NickListModel.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "core/channel/DisplayEncoding.h"
#include "core/platform/CollationKeys.h"
#include "core/platform/Cp949.h"

namespace quib {

Rank rankOfCaption(std::string_view caption) {
    if (caption.empty()) return Rank::Plain;
    if (caption[0] == '@') return Rank::Op;
    if (caption[0] == '+') return Rank::Voice;
    return Rank::Plain;
}

Rank rankOfStatuses(std::string_view statuses) {
    const bool op = statuses.find('@') != std::string_view::npos;
    const bool voice = statuses.find('+') != std::string_view::npos;
    if (op) return voice ? Rank::OpVoice : Rank::Op;
    return voice ? Rank::Voice : Rank::Plain;
}

namespace {

// The symbols a rank stands for, when an entry names no statuses of its own.
std::string statusesOfRank(Rank rank) {
    switch (rank) {
        case Rank::Op:
            return "@";
        case Rank::Voice:
            return "+";
        case Rank::OpVoice:
            return "@+";
        case Rank::Plain:
            break;
    }
    return {};
}

// The symbols of `statuses` the server names, in its order.
std::string ordered(std::string_view statuses, const MemberPrefixes& prefixes) {
    std::string out;
    for (char symbol : prefixes.symbols)
        if (statuses.find(symbol) != std::string_view::npos) out.push_back(symbol);
    return out;
}

// Sort position of a member: its highest status, members without one last.
uint8_t orderOf(std::string_view statuses, const MemberPrefixes& prefixes) {
    size_t best = 0xFF;
    for (char symbol : statuses) best = std::min(best, prefixes.rankOfSymbol(symbol));
    return uint8_t(std::min<size_t>(best, 0xFF));
}

}  // namespace

NickListModel::Entry NickListModel::entryOfName(std::string_view word,
                                                const MemberPrefixes& prefixes) {
    size_t symbols = 0;
    while (symbols < word.size() && prefixes.isSymbol(word[symbols])) ++symbols;
    // Nothing but symbols is no nick: the last one is taken as the nick.
    if (symbols == word.size() && symbols > 0) --symbols;
    std::string statuses = ordered(word.substr(0, symbols), prefixes);
    std::string_view nick = word.substr(symbols);
    // A server that lists "nick!user@host" names the same member.
    if (const size_t bang = nick.find('!'); bang != std::string_view::npos && bang > 0)
        nick = nick.substr(0, bang);
    std::string caption;
    if (!statuses.empty()) caption.push_back(statuses.front());
    caption.append(nick);
    const Rank rank = rankOfStatuses(statuses);
    return {std::move(caption), rank, std::move(statuses)};
}

// Members by their folded nick: an open-addressing table with the keys in its slots, so that
// a names listing of thousands costs no allocation per member and lookups no pointer chase.
template <typename Value>
class MemberIndex {
public:
    const Value* find(std::string_view key) const {
        if (slots_.empty()) return nullptr;
        for (size_t at = home(key);; at = next(at)) {
            const Slot& slot = slots_[at];
            if (!slot.used) return nullptr;
            if (slot.key == key) return &slot.value;
        }
    }
    // The value of the key, inserted as `value` when it was not there; true when inserted.
    std::pair<Value*, bool> tryEmplace(std::string key, Value value) {
        if ((count_ + 1) * 2 > slots_.size()) grow((count_ + 1) * 2);
        size_t at = home(key);
        for (; slots_[at].used; at = next(at))
            if (slots_[at].key == key) return {&slots_[at].value, false};
        slots_[at] = Slot{std::move(key), std::move(value), true};
        ++count_;
        return {&slots_[at].value, true};
    }
    Value& operator[](std::string key) { return *tryEmplace(std::move(key), Value{}).first; }
    void erase(std::string_view key) {
        if (slots_.empty()) return;
        size_t hole = home(key);
        for (;; hole = next(hole)) {
            if (!slots_[hole].used) return;
            if (slots_[hole].key == key) break;
        }
        // Backward shift: later entries of the run move into the hole when their home allows.
        for (size_t at = next(hole);; at = next(at)) {
            if (!slots_[at].used) break;
            const size_t want = home(slots_[at].key);
            const bool movable = hole <= at ? (want <= hole || want > at) : (want <= hole && want > at);
            if (!movable) continue;
            slots_[hole] = std::move(slots_[at]);
            hole = at;
        }
        slots_[hole] = Slot{};
        --count_;
    }
    void clear() {
        slots_.clear();
        count_ = 0;
    }
    void reserve(size_t count) {
        if (count * 2 > slots_.size()) grow(count * 2);
    }

private:
    struct Slot {
        std::string key;
        Value value{};
        bool used = false;
    };
    size_t home(std::string_view key) const {
        return std::hash<std::string_view>{}(key) & (slots_.size() - 1);
    }
    size_t next(size_t at) const { return (at + 1) & (slots_.size() - 1); }
    void grow(size_t atLeast) {
        size_t size = 16;
        while (size < atLeast) size *= 2;
        std::vector<Slot> old = std::move(slots_);
        slots_.clear();
        slots_.resize(size);
        count_ = 0;
        for (Slot& slot : old)
            if (slot.used) tryEmplace(std::move(slot.key), std::move(slot.value));
    }

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

struct NickListModel::Impl {
    struct Item {
        Item(std::string caption, Rank rank, std::string statuses, Impl& owner)
            : entry{std::move(caption), rank, std::move(statuses)},
              order(orderOf(entry.statuses, owner.rules.prefixes)),
              nick(owner.bareNick(entry.caption)),
              quick(owner.keys.hasQuickKey(nick)),
              key(owner.keys.keyOf(nick)),
              source(&owner.keys) {}
        Entry entry;
        uint8_t order;          // the highest status's place in the server's order; 0xFF: none
        std::string_view nick;  // the caption without its status symbol
        bool quick;       // `key` is a quick key, comparable with quick keys only
        std::string key;  // a quick key or the collation's, of the nick
        // A quick-keyed item's collation key, made the first time it meets the other kind.
        mutable std::string lateKey;
        CollationKeys* source;

        const std::string& collationKey() const {
            if (!quick) return key;
            if (lateKey.empty()) lateKey = source->collationKeyOf(nick);
            return lateKey;
        }
    };
    // Entries live behind pointers so that keeping the order moves pointers, never keys (and
    // `nick` keeps pointing into its own caption).
    using ItemPtr = std::unique_ptr<Item>;

    MemberRules rules;
    mutable CollationKeys keys;
    std::vector<ItemPtr> items;
    // Every listed member by its key, so that a nick is never listed twice and is found
    // without a walk over the list.
    MemberIndex<Item*> byKey;

    bool hasStatusPrefix(std::string_view caption) const {
        return !caption.empty() && rules.prefixes.isSymbol(caption[0]);
    }
    std::string_view bareNick(std::string_view caption) const {
        return hasStatusPrefix(caption) ? caption.substr(1) : caption;
    }
    // The key a member is known by: its nick without the status symbol, folded.
    std::string memberKey(std::string_view caption) const {
        return rules.names.fold(bareNick(caption));
    }

    ItemPtr make(std::string caption, Rank rank, std::string statuses) {
        if (statuses.empty()) statuses = statusesOfRank(rank);
        return std::make_unique<Item>(std::move(caption), rank, std::move(statuses), *this);
    }

    // Status first, then collation; the bytes break ties so that the order is total and stable.
    static bool less(const Item& a, const Item& b) {
        if (a.order != b.order) return a.order < b.order;
        const int byKey = a.quick == b.quick ? a.key.compare(b.key)
                                             : a.collationKey().compare(b.collationKey());
        if (byKey != 0) return byKey < 0;
        return a.entry.caption < b.entry.caption;
    }
    static bool lessPtr(const ItemPtr& a, const ItemPtr& b) { return less(*a, *b); }

    static bool valueBefore(const Item& value, const ItemPtr& element) {
        return less(value, *element);
    }
    static bool elementBefore(const ItemPtr& element, const Item& value) {
        return less(*element, value);
    }

    // Row of a listed item: no two items have the same caption, so the search lands on it.
    int rowOf(const Item* item) const {
        auto at = std::lower_bound(items.begin(), items.end(), *item, elementBefore);
        if (at != items.end() && at->get() == item) return int(at - items.begin());
        for (size_t row = 0; row < items.size(); ++row)
            if (items[row].get() == item) return int(row);
        return -1;
    }
    // Member notes by member key; only listed members have one.
    std::unordered_map<std::string, MemberNote> notes;

    int rowOfKey(const std::string& key) const {
        Item* const* found = byKey.find(key);
        return found ? rowOf(*found) : -1;
    }

    // Row before which the item goes, after any equal ones.
    int insertionRow(const Item& item) const {
        return int(std::upper_bound(items.begin(), items.end(), item, valueBefore) - items.begin());
    }
    // The same for an item known to go at or after row `from` and likely near it: steps of
    // growing length first, then a binary search within the last step.
    int insertionRowNear(const Item& item, int from) const {
        const int size = int(items.size());
        int low = from;
        int step = 1;
        while (low + step <= size && !less(item, *items[size_t(low + step - 1)])) {
            low += step;
            step *= 2;
        }
        const int high = std::min(size, low + step);
        return int(std::upper_bound(items.begin() + low, items.begin() + high, item, valueBefore) -
                   items.begin());
    }
};

NickListModel::NickListModel(QObject* parent) : QAbstractListModel(parent), d(new Impl) {}

NickListModel::~NickListModel() {
    delete d;
}

int NickListModel::size() const {
    return int(d->items.size());
}

const NickListModel::Entry& NickListModel::at(int row) const {
    return d->items[size_t(row)]->entry;
}

std::string NickListModel::nickAt(int row) const {
    return std::string(d->items[size_t(row)]->nick);
}

const std::string& NickListModel::statusesAt(int row) const {
    return at(row).statuses;
}

const MemberRules& NickListModel::rules() const {
    return d->rules;
}

void NickListModel::setRules(const MemberRules& rules) {
    if (rules == d->rules) return;
    // Every entry again under the new statuses: what it holds of them, its nick unchanged.
    std::vector<Entry> entries;
    entries.reserve(d->items.size());
    for (const Impl::ItemPtr& item : d->items) {
        std::string statuses = ordered(item->entry.statuses, rules.prefixes);
        std::string caption;
        if (!statuses.empty()) caption.push_back(statuses.front());
        caption.append(item->nick);
        const Rank rank = rankOfStatuses(statuses);
        entries.push_back({std::move(caption), rank, std::move(statuses)});
    }
    d->rules = rules;
    replaceAll(std::move(entries));
}

void NickListModel::clear() {
    if (d->items.empty()) return;
    beginResetModel();
    d->items.clear();
    d->byKey.clear();
    d->notes.clear();
    endResetModel();
}

void NickListModel::add(std::string caption, Rank rank) {
    std::string key = d->memberKey(caption);
    // A member listed already is updated in place of a second entry.
    if (const int listed = d->rowOfKey(key); listed >= 0) {
        replaceAt(listed, std::move(caption), rank, {});
        return;
    }
    Impl::ItemPtr item = d->make(std::move(caption), rank, {});
    const int row = d->insertionRow(*item);
    beginInsertRows({}, row, row);
    d->byKey.tryEmplace(std::move(key), item.get());
    d->items.insert(d->items.begin() + row, std::move(item));
    endInsertRows();
}

void NickListModel::addMany(std::vector<Entry> entries) {
    if (entries.empty()) return;
    // Members listed already are updated one by one; a nick named twice in the batch counts
    // once, as its last mention says.
    std::unordered_map<std::string, size_t> newAt;
    std::vector<std::pair<std::string, Entry>> fresh;
    for (Entry& e : entries) {
        std::string key = d->memberKey(e.caption);
        if (const int listed = d->rowOfKey(key); listed >= 0) {
            replaceAt(listed, std::move(e.caption), e.rank, std::move(e.statuses));
            continue;
        }
        auto [at, added] = newAt.try_emplace(key, fresh.size());
        if (added)
            fresh.emplace_back(std::move(key), std::move(e));
        else
            fresh[at->second].second = std::move(e);
    }
    if (fresh.empty()) return;
    std::vector<Impl::ItemPtr> batch;
    batch.reserve(fresh.size());
    for (auto& [key, e] : fresh) {
        batch.push_back(d->make(std::move(e.caption), e.rank, std::move(e.statuses)));
        d->byKey.tryEmplace(std::move(key), batch.back().get());
    }
    std::stable_sort(batch.begin(), batch.end(), Impl::lessPtr);

    auto& items = d->items;
    const int oldSize = int(items.size());
    const int added = int(batch.size());
    // Where each new entry goes among the present ones, each search starting where the
    // previous one ended.  A names reply is small beside a big channel, so this costs far fewer
    // comparisons than a merge that walks the whole list.
    std::vector<int> before(static_cast<size_t>(added));
    int from = 0;
    for (int i = 0; i < added; ++i)
        from = before[size_t(i)] = d->insertionRowNear(*batch[size_t(i)], from);

    // A batch that lands in one place is a plain insertion; anything else is one pass of
    // pointer moves from the back, announced as a reset.
    if (before.front() == before.back()) {
        const int at = before.front();
        beginInsertRows({}, at, at + added - 1);
        items.insert(items.begin() + at, std::make_move_iterator(batch.begin()),
                     std::make_move_iterator(batch.end()));
        endInsertRows();
        return;
    }
    beginResetModel();
    items.resize(size_t(oldSize + added));
    int write = oldSize + added;
    int readEnd = oldSize;
    for (int i = added - 1; i >= 0; --i) {
        const int at = before[size_t(i)];
        write -= readEnd - at;
        std::move_backward(items.begin() + at, items.begin() + readEnd,
                           items.begin() + write + (readEnd - at));
        readEnd = at;
        items[size_t(--write)] = std::move(batch[size_t(i)]);
    }
    endResetModel();
}

void NickListModel::replaceAll(std::vector<Entry> entries) {
    MemberIndex<Impl::Item*> byKey;
    byKey.reserve(entries.size());
    std::vector<Impl::ItemPtr> items;
    items.reserve(entries.size());
    for (Entry& e : entries) {
        std::string key = d->memberKey(e.caption);
        auto [at, added] = byKey.tryEmplace(std::move(key), nullptr);
        if (!added) {
            // A later mention of a nick: it replaces the earlier entry.
            for (Impl::ItemPtr& item : items)
                if (item.get() == *at) {
                    item = d->make(std::move(e.caption), e.rank, std::move(e.statuses));
                    *at = item.get();
                    break;
                }
            continue;
        }
        items.push_back(d->make(std::move(e.caption), e.rank, std::move(e.statuses)));
        *at = items.back().get();
    }
    // Sorted through a compact copy of the keys, so that the comparisons stay in the cache
    // instead of chasing two pointers each.
    struct Sorting {
        uint32_t offset;
        uint32_t length;
        uint32_t item;
    };
    std::string arena;
    std::vector<Sorting> order;
    order.reserve(items.size());
    // Quick keys when every nick has one (the usual case), else the collation's for all.
    const bool allQuick =
        std::all_of(items.begin(), items.end(), [](const Impl::ItemPtr& item) { return item->quick; });
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& key = allQuick ? items[i]->key : items[i]->collationKey();
        order.push_back({uint32_t(arena.size()), uint32_t(key.size() + 1), uint32_t(i)});
        // The status decides first.
        arena += char(items[i]->order);
        arena += key;
    }
    std::sort(order.begin(), order.end(), [&](const Sorting& a, const Sorting& b) {
        const int byKey = std::string_view(arena.data() + a.offset, a.length)
                              .compare(std::string_view(arena.data() + b.offset, b.length));
        if (byKey != 0) return byKey < 0;
        return items[a.item]->entry.caption < items[b.item]->entry.caption;
    });
    std::vector<Impl::ItemPtr> sorted;
    sorted.reserve(items.size());
    for (const Sorting& s : order) sorted.push_back(std::move(items[s.item]));
    beginResetModel();
    d->items = std::move(sorted);
    d->byKey = std::move(byKey);
    // Notes of members who are no longer listed go.
    std::erase_if(d->notes, [this](const auto& note) { return d->rowOfKey(note.first) < 0; });
    endResetModel();
}

int NickListModel::find(std::string_view nick) const {
    if (nick.empty()) return -1;
    // N, or N after a status symbol: the one entry of that nick.
    const int row = d->rowOfKey(d->rules.names.fold(nick));
    if (row >= 0 || !d->hasStatusPrefix(nick)) return row;
    const int tagged = d->rowOfKey(d->rules.names.fold(nick.substr(1)));
    return tagged >= 0 && d->rules.names.equal(at(tagged).caption, nick) ? tagged : -1;
}

bool NickListModel::remove(std::string_view nick) {
    const int row = find(nick);
    if (row < 0) return false;
    beginRemoveRows({}, row, row);
    const std::string key = d->memberKey(at(row).caption);
    d->byKey.erase(key);
    d->notes.erase(key);
    d->items.erase(d->items.begin() + row);
    endRemoveRows();
    return true;
}

// Replaces the entry at `row` and moves it to where its caption sorts, announcing a move (so
// that a view keeps its selection) or, when it stays, a change.
void NickListModel::replaceAt(int row, std::string caption, Rank rank, std::string statuses) {
    auto& items = d->items;
    if (statuses.empty()) statuses = statusesOfRank(rank);
    if (caption == items[size_t(row)]->entry.caption &&
        statuses == items[size_t(row)]->entry.statuses) {
        items[size_t(row)]->entry.rank = rank;
        emit dataChanged(index(row), index(row));
        return;
    }
    Impl::ItemPtr updated = d->make(std::move(caption), rank, std::move(statuses));
    d->byKey.erase(d->memberKey(items[size_t(row)]->entry.caption));
    d->byKey[d->memberKey(updated->entry.caption)] = updated.get();
    const int target = d->insertionRow(*updated);  // in the numbering before the move
    if (target == row || target == row + 1) {
        items[size_t(row)] = std::move(updated);
        emit dataChanged(index(row), index(row));
        return;
    }
    beginMoveRows({}, row, row, {}, target);
    if (target > row) {
        std::move(items.begin() + row + 1, items.begin() + target, items.begin() + row);
        items[size_t(target - 1)] = std::move(updated);
    } else {
        std::move_backward(items.begin() + target, items.begin() + row, items.begin() + row + 1);
        items[size_t(target)] = std::move(updated);
    }
    endMoveRows();
}

bool NickListModel::rename(std::string_view oldNick, std::string_view newNick) {
    int row = find(oldNick);
    if (row < 0) return false;
    // Someone listed under the new nick already is gone by now (a server would not give two
    // members one nick); the renamed member takes the place.
    if (!d->rules.names.equal(oldNick, newNick)) {
        if (const int other = d->rowOfKey(d->rules.names.fold(newNick));
            other >= 0 && other != row) {
            beginRemoveRows({}, other, other);
            d->byKey.erase(d->memberKey(at(other).caption));
            d->items.erase(d->items.begin() + other);
            endRemoveRows();
            row = find(oldNick);
        }
    }
    const Entry& entry = at(row);
    std::string caption;
    if (d->hasStatusPrefix(entry.caption)) caption.push_back(entry.caption[0]);
    caption.append(newNick);
    // The note goes with the member to its new nick.
    const std::string oldKey = d->memberKey(entry.caption);
    const std::string newKey = d->memberKey(caption);
    if (newKey != oldKey) {
        auto kept = d->notes.extract(oldKey);
        d->notes.erase(newKey);  // of a member who had the nick before
        if (kept) {
            kept.key() = newKey;
            d->notes.insert(std::move(kept));
        }
    }
    replaceAt(row, std::move(caption), entry.rank, entry.statuses);
    return true;
}

bool NickListModel::updateNote(std::string_view nick,
                               const std::function<void(MemberNote&)>& change) {
    const int row = find(nick);
    if (row < 0) return false;
    change(d->notes[d->memberKey(at(row).caption)]);
    emit dataChanged(index(row), index(row));
    return true;
}

const NickListModel::MemberNote* NickListModel::note(std::string_view nick) const {
    if (d->notes.empty()) return nullptr;
    const int row = find(nick);
    if (row < 0) return nullptr;
    const auto found = d->notes.find(d->memberKey(at(row).caption));
    return found == d->notes.end() ? nullptr : &found->second;
}

bool NickListModel::applyMode(std::string_view nick, std::string_view mode) {
    if (mode.size() != 2 || (mode[0] != '+' && mode[0] != '-')) return find(nick) >= 0;
    return applyStatus(nick, mode[0] == '+', mode[1]);
}

bool NickListModel::applyStatus(std::string_view nick, bool adding, char letter) {
    const int row = find(nick);
    if (row < 0) return false;
    const MemberPrefixes& prefixes = d->rules.prefixes;
    const size_t place = prefixes.rankOfMode(letter);
    if (place == MemberPrefixes::npos) return true;
    const char symbol = prefixes.symbols[place];
    const Entry& entry = at(row);
    std::string statuses = entry.statuses;
    const bool holds = statuses.find(symbol) != std::string::npos;
    if (adding && !holds)
        statuses = ordered(statuses + symbol, prefixes);
    else if (!adding && holds)
        std::erase(statuses, symbol);
    else
        return true;  // nothing changes: the caption stays as the server last gave it
    // The highest status left is shown; taking one never takes the others.
    std::string caption;
    if (!statuses.empty()) caption.push_back(statuses.front());
    caption.append(d->items[size_t(row)]->nick);
    const Rank rank = rankOfStatuses(statuses);
    // No status left is an empty set, not "the rank's": say so with a set the rank ignores.
    replaceAt(row, std::move(caption), rank, statuses.empty() ? std::string() : statuses);
    return true;
}

int NickListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : size();
}

QVariant NickListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= size()) return {};
    const Entry& entry = at(index.row());
    if (role == Qt::DisplayRole) return DisplayEncoding::toUnicode(entry.caption);
    if (role == StatusRole)
        return QString::fromLatin1(entry.statuses.data(), qsizetype(entry.statuses.size()));
    if (role == RankRole) return int(entry.rank);
    if ((role == AwayRole || role == Qt::ToolTipRole) && !d->notes.empty()) {
        const auto found = d->notes.find(d->memberKey(entry.caption));
        if (found == d->notes.end()) return role == AwayRole ? QVariant(false) : QVariant();
        const MemberNote& note = found->second;
        if (role == AwayRole) return note.away;
        QStringList lines;
        if (!note.userHost.empty())
            lines << QStringLiteral("주소: ") + cp949::toUnicode(note.userHost);
        if (!note.account.empty())
            lines << QStringLiteral("계정: ") + cp949::toUnicode(note.account);
        if (note.away)
            lines << QStringLiteral("자리 비움") +
                         (note.awayMessage.empty()
                              ? QString()
                              : QStringLiteral(": ") + cp949::toUnicode(note.awayMessage));
        return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
    }
    if (role == AwayRole) return false;
    return {};
}

QVariant NickListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section != 0 || orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return QStringLiteral("닉네임리스트");
}

}  // namespace quib
