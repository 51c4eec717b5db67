#pragma once
// Everything the program knows of one joined channel: its lines, its members, its topic and
// modes, and the ban list being listed.  The server-line handlers change it; it tells its
// observer (the channel's window) what changed, once per turn of the event loop, and the window
// draws from it and holds no copy of its own.
#include <QObject>
#include <QTimer>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel/ChannelObserver.h"
#include "core/channel/LineStore.h"
#include "core/channel/NickListModel.h"
#include "core/channel/QuietEvents.h"

namespace quib {

class ChannelState : public QObject {
    Q_OBJECT
public:
    // The flag modes the window shows, in the order of its mode panel.
    static constexpr std::string_view kFlagLetters = "psmnti";

    struct BanEntry {
        std::string setter;
        std::string mask;
        std::string when;  // as shown: "%d월%d일 %s%d시%d분"
    };

    explicit ChannelState(std::string name);

    // Who hears of changes (null: nobody).  The window sets itself and clears it when it goes.
    void setObserver(ChannelObserver* observer) { observer_ = observer; }
    // Changes not yet told are told now instead of at the end of the turn.
    void tellChanges();

    // A message joins the lines as its display line (marked when it names us), and the
    // observer hears of both.  Received and own lines alike come this way.  Joins, parts, quits
    // and nick changes the channel's MemberLines choice hides go to the chat log only; a
    // netsplit's quits and joins fold into one line each, shown a moment after the last.
    void show(const ChatMessage& message, std::string_view displayLine);
    // The program's MemberLines setting, and this channel's own choice (none: the setting's).
    void setDefaultMemberLines(QuietEvents::Mode mode) { defaultMemberLines_ = mode; }
    void setMemberLines(std::optional<QuietEvents::Mode> mode) { memberLines_ = mode; }
    QuietEvents::Mode memberLines() const { return memberLines_.value_or(defaultMemberLines_); }
    std::optional<QuietEvents::Mode> ownMemberLines() const { return memberLines_; }
    // Shows the folded lines that are due (every open one with `all`).
    void showFolds(bool all = false);
    // The clock the folds and the recent speakers go by; tests set their own.
    void setClock(QuietEvents::Seconds (*clock)()) { clock_ = clock; }
    // A note of the program's own (a refusal, a WHOIS block, an error reply).
    void showLine(std::string_view displayLine);

    // The channel's name exactly as the own JOIN gave it: the registry key and settings section.
    const std::string& name() const { return name_; }
    LineStore& lines() { return lines_; }
    const LineStore& lines() const { return lines_; }
    // The members.  The replies of a names listing wait in a queue and join the list in one
    // step, at the listing's end or as soon as anyone asks for the list, so that a big channel
    // costs one sort and one view update instead of one per reply.
    NickListModel& members() {
        commitNames();
        return members_;
    }
    // Member changes that the observer hears of; false when the nick was not listed.
    void addMember(std::string nick, Rank rank);
    bool removeMember(std::string_view nick);
    bool renameMember(std::string_view oldNick, std::string_view newNick);
    void applyMemberMode(std::string_view nick, std::string_view mode);
    void applyMemberMode(std::string_view nick, bool adding, char letter);
    void clearMembers();
    // What the list shows: a listing still arriving is not in it yet.
    const NickListModel& members() const { return members_; }
    // The entries of one names reply; `fresh`: the first reply of a listing, whose entries
    // replace the list.
    void queueNames(std::vector<NickListModel::Entry> entries, bool fresh);
    bool namesQueued() const { return replaceMembers_ || !queuedNames_.empty(); }
    // Puts the queued entries into the list; false when nothing was queued.
    bool commitNames();
    // Entries a queue holds at most before they go into the list anyway: a listing of a huge
    // channel, or a server that never ends one, costs a few steps instead of unbounded memory.
    static constexpr size_t kMaxQueuedNames = 32768;

    const std::string& topic() const { return topic_; }
    void setTopic(std::string_view topic);
    const std::string& topicSetter() const { return topicSetter_; }
    int64_t topicTime() const { return topicTime_; }
    void setTopicSetter(std::string_view setter, int64_t time);

    // Mode flags p s m n t i; any other letter reads false and is not stored.
    bool flag(char letter) const;
    void setFlag(char letter, bool on);
    bool keySet() const { return keySet_; }
    void setKeySet(bool on);
    // The key as the last "+k" gave it (empty when the server hid it); the rejoin after a lost
    // connection sends it.
    const std::string& key() const { return key_; }
    void setKey(std::string_view key) { key_.assign(key); }
    bool limited() const { return limited_; }
    const std::string& limit() const { return limit_; }  // as the server sent it
    void setLimit(bool on, std::string_view limit = {});
    // The state of a fresh join: no flag, no key, no limit.
    void clearModes();

    // A listing holds at most this many entries; a server that sends more loses the rest.
    static constexpr size_t kMaxBans = 4096;
    // The connection that joined the channel was lost: the window is kept with its lines until
    // the channel is joined again, and nothing typed may go out meanwhile.
    bool offline() const { return offline_; }
    void setOffline(bool on) { offline_ = on; }

    const std::vector<BanEntry>& bans() const { return bans_; }
    bool banListArriving() const { return banListArriving_; }
    // Empties the list and ends any listing.
    void clearBans();
    // We asked the server for the list: its entries are welcome until endBans().
    void openBanListing() { banListingOpen_ = true; }
    bool banListingOpen() const { return banListingOpen_; }
    void addBan(BanEntry entry);  // the listing is arriving until endBans()
    void endBans();

private:
    enum Change : uint8_t { TopicChange = 1, MembersChange = 2, ModesChange = 4, BansChange = 8 };
    // Marks what changed; the first mark of a turn asks for tellChanges at its end.
    void changed(uint8_t what);

    ChannelObserver* observer_ = nullptr;
    uint8_t changes_ = 0;
    QuietEvents quiet_;
    QuietEvents::Mode defaultMemberLines_ = QuietEvents::kDefaultMode;
    std::optional<QuietEvents::Mode> memberLines_;
    QuietEvents::Seconds (*clock_)() = &QuietEvents::monotonicSeconds;
    QTimer foldTimer_;
    std::string name_;
    LineStore lines_;
    NickListModel members_;
    std::vector<NickListModel::Entry> queuedNames_;
    bool replaceMembers_ = false;  // the queue starts a new listing
    std::string topic_;
    std::string topicSetter_;
    int64_t topicTime_ = 0;
    std::array<bool, kFlagLetters.size()> flags_{};
    bool keySet_ = false;
    bool limited_ = false;
    std::string limit_;
    std::string key_;
    bool offline_ = false;
    std::vector<BanEntry> bans_;
    bool banListArriving_ = false;
    bool banListingOpen_ = false;
};

}  // namespace quib
