#pragma once
// The registry of joined channels: each entry owns the channel's state and its window, found
// by channel name (by the server's case rules) or by output pane.  Oldest first; new
// channels go to the end.  Removal closes the window (so it stores its layout) before
// destroying it.
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/channel/ChannelState.h"
#include "core/channel/ChannelView.h"
#include "core/irc/ServerFeatures.h"

namespace quib {

class ChatLog;

struct Channel {
    explicit Channel(std::string name) : state(std::move(name)) {}
    ChannelState state;
    std::unique_ptr<ChannelView> view;  // declared after the state: destroyed first
};

class ChannelWindowList {
public:
    // chatLog: where every channel's lines are logged (null: nowhere).
    explicit ChannelWindowList(ChannelWindowFactory& factory, ChatLog* chatLog = nullptr);
    ~ChannelWindowList();  // clear()
    ChannelWindowList(const ChannelWindowList&) = delete;
    ChannelWindowList& operator=(const ChannelWindowList&) = delete;

    // Creates the channel's state and a hidden window for it, appended at the end.
    Channel* add(const std::string& name);
    Channel* findByName(std::string_view name) const;
    // The server's statuses and case rules, for the lookup and every channel's member list.
    void setMemberRules(const MemberRules& rules);
    const MemberRules& memberRules() const { return rules_; }
    // What every channel's pane shows before each new line (see LineStore::setStamp).
    void setLineStamp(LineStore::Stamp stamp);
    // Lines every channel's pane keeps, now and for channels added later (0: all).
    void setLineLimit(int64_t maxLines);
    // Which joins, parts, quits and nick changes channels show unless they choose otherwise.
    void setDefaultMemberLines(QuietEvents::Mode mode);
    Channel* findByOutputPane(const QObject* pane) const;
    // false for nullptr or a channel not in the list; otherwise unlink, close, destroy.
    bool remove(Channel* channel);
    // Closes and destroys every window, first to last.
    void clear();

    bool empty() const { return channels_.empty(); }
    size_t size() const { return channels_.size(); }
    // Walk first to last; the callback must not add or remove channels.
    template <class F>
    void forEach(F&& visit) const {
        for (const auto& c : channels_) visit(*c);
    }

private:
    void forgetName(const Channel& channel);

    ChannelWindowFactory& factory_;
    ChatLog* chatLog_;
    std::list<std::unique_ptr<Channel>> channels_;
    MemberRules rules_;
    LineStore::Stamp stamp_;
    int64_t lineLimit_ = 0;
    QuietEvents::Mode memberLines_ = QuietEvents::kDefaultMode;
    // By folded name, so a line for one of many open channels finds its window at once.
    std::unordered_map<std::string, Channel*> byName_;
};

}  // namespace quib
