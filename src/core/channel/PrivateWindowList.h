#pragma once
// The open private conversation windows, found by nick by the server's case rules.  A window lives
// until the list goes; closing it only hides it, and the next message opens it again with what it
// held.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel/LineStore.h"
#include "core/channel/PrivateView.h"
#include "core/irc/NameRules.h"

namespace quib {

class ChatLog;

class PrivateWindowList {
public:
    // chatLog: where every conversation's lines are logged (null: nowhere).
    explicit PrivateWindowList(PrivateWindowFactory& factory, ChatLog* chatLog = nullptr)
        : factory_(factory), chatLog_(chatLog) {}
    PrivateWindowList(const PrivateWindowList&) = delete;
    PrivateWindowList& operator=(const PrivateWindowList&) = delete;

    PrivateView* find(std::string_view nick) const;
    // The nick's window, made when there is none.
    PrivateView& open(const std::string& nick);
    // A nick changed: its window, if any, follows.
    void rename(std::string_view oldNick, const std::string& newNick);
    size_t size() const { return windows_.size(); }
    void setNameRules(const NameRules& rules) { rules_ = rules; }
    // What every conversation's pane shows before each new line (see LineStore::setStamp).
    void setLineStamp(LineStore::Stamp stamp);
    // Lines every conversation's pane keeps, now and for windows opened later (0: all).
    void setLineLimit(int64_t maxLines);

private:
    PrivateWindowFactory& factory_;
    ChatLog* chatLog_;
    NameRules rules_;
    LineStore::Stamp stamp_;
    int64_t lineLimit_ = 0;
    std::vector<std::unique_ptr<PrivateView>> windows_;
};

}  // namespace quib
