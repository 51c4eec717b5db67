#pragma once
// The members of one channel: entries with a caption (the highest status symbol the member
// holds and the nick: "~nick", "@nick", "nick"), every status held, and a rank.  Sorted by the
// highest status in the server's order, then by nick with a locale-aware comparison.  A nick N
// is looked up as N or with a status symbol before it, by the server's case rules.  Adding,
// removing, renaming and re-ranking one member costs O(n) at most; a names reply is merged in one
// step.  Each entry keeps a collation key made when it is added, so keeping the order costs byte
// comparisons only.
#include <QAbstractListModel>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/ServerFeatures.h"

namespace quib {

// The four status tags of operator and voice; the number is the tag text ("1", "2", "3", "11").
enum class Rank : int { Op = 1, Voice = 2, Plain = 3, OpVoice = 11 };

// "@alice" -> Op, "+bob" -> Voice, anything else Plain.
Rank rankOfCaption(std::string_view caption);
// The tag of a set of status symbols, by its "@" and "+".
Rank rankOfStatuses(std::string_view statuses);

class NickListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        std::string caption;  // bytes as received, the highest status symbol included
        Rank rank;
        // Every status symbol held, highest first; empty: the ones the rank names.
        std::string statuses = {};
    };

    // One word of a names reply ("@+nick", "~nick!user@host", "nick"): every status symbol
    // in front of the nick is kept.
    static Entry entryOfName(std::string_view word, const MemberPrefixes& prefixes);

    // The rank as an int (the tag's number), for views that read it.
    static constexpr int RankRole = Qt::UserRole;
    // Every status symbol held, highest first (a QString).
    static constexpr int StatusRole = Qt::UserRole + 1;

    // Whether the member is away (bool): views draw such members greyed.
    static constexpr int AwayRole = Qt::UserRole + 2;

    // What the server tells of a member beyond its caption (away-notify, account-notify,
    // extended-join, chghost); CP949 bytes as received.  The tool tip shows it.
    struct MemberNote {
        bool away = false;
        std::string awayMessage;
        std::string account;   // "" not known or not logged in
        std::string userHost;  // "user@host"
    };
    // Changes the member's note; false when the nick is not listed.
    bool updateNote(std::string_view nick, const std::function<void(MemberNote&)>& change);
    // The member's note, null when none was kept.
    const MemberNote* note(std::string_view nick) const;

    explicit NickListModel(QObject* parent = nullptr);
    ~NickListModel() override;

    // The server's statuses and case rules.  A change re-sorts the list; statuses the server no
    // longer names are dropped.
    void setRules(const MemberRules& rules);
    const MemberRules& rules() const;

    int size() const;
    const Entry& at(int row) const;
    // The caption without its status symbol.
    std::string nickAt(int row) const;
    // The status symbols the member at `row` holds, highest first.
    const std::string& statusesAt(int row) const;

    void clear();
    void add(std::string caption, Rank rank);
    // Adds many (one names reply) with one merge.
    void addMany(std::vector<Entry> entries);
    // The list becomes exactly these entries (a whole names listing): one sort, one reset.
    // A nick named twice counts once, as its last mention says.
    void replaceAll(std::vector<Entry> entries);
    // Row of the member's entry (N, or N after a status symbol; by the case rules), or -1.
    int find(std::string_view nick) const;
    bool remove(std::string_view nick);
    // Keeps prefix and rank.
    bool rename(std::string_view oldNick, std::string_view newNick);
    // "+o", "-v", "+h", ...: gives or takes the status of that mode letter, keeping the
    // others; false when the member is not listed.
    bool applyMode(std::string_view nick, std::string_view mode);
    // The same with the sign and the letter apart.
    bool applyStatus(std::string_view nick, bool adding, char letter);

    // QAbstractListModel: one column, header "닉네임리스트", display = decoded caption.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void replaceAt(int row, std::string caption, Rank rank, std::string statuses);

    struct Impl;
    Impl* d;
};

}  // namespace quib
