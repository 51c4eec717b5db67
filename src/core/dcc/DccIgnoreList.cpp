#include "core/dcc/DccIgnoreList.h"

#include <QElapsedTimer>
#include <algorithm>

#include "core/platform/AppPaths.h"
#include "core/platform/Cp949.h"
#include "core/platform/IniFile.h"

namespace quib {

namespace {
constexpr int64_t kMinuteMs = 60 * 1000;
constexpr std::string_view kMyInfo = "MyInfo";
constexpr std::string_view kKey = "DccIgnore";

int64_t steadyNow() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
}  // namespace

DccIgnoreList::DccIgnoreList(const AppPaths& paths, std::function<int64_t()> now)
    : paths_(paths), now_(now ? std::move(now) : steadyNow) {}

std::vector<std::string> DccIgnoreList::foreverList() const {
    const std::string text = IniFile(paths_.settingsIni()).readString(kMyInfo, kKey, "");
    std::vector<std::string> nicks;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) nicks.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return nicks;
}

bool DccIgnoreList::ignoredForever(const std::string& nick) const {
    const auto nicks = foreverList();
    return std::any_of(nicks.begin(), nicks.end(),
                       [&](const std::string& n) { return cp949::equalsIgnoringCase(n, nick); });
}

void DccIgnoreList::setIgnoredForever(const std::string& nick, bool ignored) {
    if (nick.empty() || nick.find(' ') != std::string::npos) return;
    auto nicks = foreverList();
    std::erase_if(nicks, [&](const std::string& n) { return cp949::equalsIgnoringCase(n, nick); });
    if (ignored) nicks.push_back(nick);
    std::string text;
    for (const auto& n : nicks) text += (text.empty() ? "" : " ") + n;
    paths_.settings().writeString(kMyInfo, kKey, text);
}

void DccIgnoreList::ignoreForAMinute(const std::string& nick) {
    forAMinute_.push_back({nick, now_() + kMinuteMs});
}

bool DccIgnoreList::isIgnored(const std::string& nick) const {
    const int64_t now = now_();
    std::erase_if(forAMinute_, [now](const Until& u) { return u.untilMs <= now; });
    for (const auto& u : forAMinute_)
        if (cp949::equalsIgnoringCase(u.nick, nick)) return true;
    return ignoredForever(nick);
}

}  // namespace quib
