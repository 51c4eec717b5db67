#pragma once
// The members of one channel: entries with a caption ("@nick", "+nick" or "nick") and a rank,
// kept sorted by caption with a locale-aware comparison.  A nick N is looked up as @N, +N, N,
// without regard to case.  Adding, removing, renaming and re-ranking one member costs O(n) at
// most; a names reply is merged in one step.  Each entry keeps a collation key made when it is
// added, so keeping the order costs byte comparisons only.
#include <QAbstractListModel>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// The four status tags; the number is the tag text ("1", "2", "3", "11").
enum class Rank : int { Op = 1, Voice = 2, Plain = 3, OpVoice = 11 };

// "@alice" -> Op, "+bob" -> Voice, anything else Plain.
Rank rankOfCaption(std::string_view caption);

class NickListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Entry {
        std::string caption;  // CP949 bytes, prefix included
        Rank rank;
    };

    // The rank as an int (the tag's number), for views that read it.
    static constexpr int RankRole = Qt::UserRole;
    // Whether the member is away (bool): views draw such members greyed.
    static constexpr int AwayRole = Qt::UserRole + 1;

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

    int size() const;
    const Entry& at(int row) const;
    // The caption without a leading "@" or "+".
    std::string nickAt(int row) const;

    void clear();
    void add(std::string caption, Rank rank);
    // Adds many (one names reply) with one merge.
    void addMany(std::vector<Entry> entries);
    // The list becomes exactly these entries (a whole names listing): one sort, one reset.
    // A nick named twice counts once, as its last mention says.
    void replaceAll(std::vector<Entry> entries);
    // Row of the member's entry (@N, +N, N, case-insensitive), or -1.
    int find(std::string_view nick) const;
    bool remove(std::string_view nick);
    // Keeps prefix and rank.
    bool rename(std::string_view oldNick, std::string_view newNick);
    // "+o", "-o", "+v", "-v" by the member-mode table; false when the member is not listed.
    bool applyMode(std::string_view nick, std::string_view mode);

    // QAbstractListModel: one column, header "닉네임리스트", display = decoded caption.
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void replaceAt(int row, std::string caption, Rank rank);

    struct Impl;
    Impl* d;
};

}  // namespace quib
