#pragma once
// The people whose messages, notices, actions, CTCP requests and DCC offers the client drops: one
// list with two durations.  For ever: masks kept in settings.ini ([MyInfo] Ignore, separated by
// spaces), each a nick ("bob", "guest*") or a nick!user@host mask ("*!*@*.example.net"), with
// "*" for any run of characters and "?" for one; set with "/ignore", the nick list's "무시하기"
// and the DCC prompts' "평-_-생 무시".  For a minute: nicks kept in memory, from the DCC prompts'
// minute button.  Names compare by the server's case mapping.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/irc/NameRules.h"

namespace quib {

class AppPaths;

class IgnoreList {
public:
    // now: milliseconds of a steady clock (tests pass their own).
    explicit IgnoreList(const AppPaths& paths, std::function<int64_t()> now = {});

    void setNameRules(const NameRules& rules) { rules_ = rules; }

    // Whether a sender is ignored; `userHost` is "user@host" ("" when not known: then only
    // masks that name no user or host count).
    bool isIgnored(std::string_view nick, std::string_view userHost = {}) const;
    // Nobody is ignored: what a message costs then is this test.
    bool empty() const { return masks_.empty() && forAMinute_.empty(); }

    // "/ignore": a nick or a mask, as the user wrote it ("user@host" becomes "*!user@host",
    // "nick!user" "nick!user@*").  False when it is there already or is no mask.
    bool add(std::string_view mask);
    // "/unignore": false when the mask is not in the list.
    bool remove(std::string_view mask);
    // The masks kept for ever, in the order they were added.
    const std::vector<std::string>& masks() const { return masks_; }
    // The form a mask is kept in ("" for something that is no mask).
    static std::string normalized(std::string_view mask);

    // What the DCC prompts ask and set: the nick itself in the list for ever.
    bool ignoredForever(std::string_view nick) const;
    void setIgnoredForever(std::string_view nick, bool ignored);
    void ignoreForAMinute(std::string_view nick);

    // What an ignored sender leaves: one line in the status window a minute at most.  True when
    // the next one may be written now (and counts it written).
    bool noteDue();

private:
    bool matches(std::string_view mask, std::string_view nick, std::string_view userHost) const;
    void save() const;

    const AppPaths& paths_;
    std::function<int64_t()> now_;
    NameRules rules_;
    std::vector<std::string> masks_;
    struct Until {
        std::string nick;
        int64_t untilMs;
    };
    mutable std::vector<Until> forAMinute_;
    int64_t lastNoteMs_ = INT64_MIN;
};

}  // namespace quib
