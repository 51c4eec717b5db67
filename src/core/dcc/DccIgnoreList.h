#pragma once
// Nicks whose DCC offers (files and chats) are ignored: for a minute (kept in memory) or for ever
// (kept in settings.ini, [MyInfo] DccIgnore, nicks separated by spaces).  Nicks compare without
// regard to ASCII case.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quib {

class AppPaths;

class DccIgnoreList {
public:
    // now: milliseconds of a steady clock (tests pass their own).
    explicit DccIgnoreList(const AppPaths& paths, std::function<int64_t()> now = {});

    bool isIgnored(const std::string& nick) const;
    void ignoreForAMinute(const std::string& nick);
    bool ignoredForever(const std::string& nick) const;
    void setIgnoredForever(const std::string& nick, bool ignored);

private:
    std::vector<std::string> foreverList() const;
    const AppPaths& paths_;
    std::function<int64_t()> now_;
    struct Until {
        std::string nick;
        int64_t untilMs;
    };
    mutable std::vector<Until> forAMinute_;
};

}  // namespace quib
