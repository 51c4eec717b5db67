/*
 * Keeps the ignore list in two parts: masks saved as one space-separated setting, and nicks
 * ignored for a minute that live only in memory with their expiry time. add and remove normalize a
 * mask first, compare masks by the name rules, and save the whole list after each change.
 * isIgnored drops expired minute entries, checks the ones left, then glob-matches every mask
 * against the folded nick or nick!user@host. The clock can be injected, so that tests can step
 * time.
 */
#include "core/irc/IgnoreList.h"

#include <QElapsedTimer>
#include <algorithm>

#include "core/platform/AppPaths.h"
#include "core/platform/IniFile.h"

namespace quib {

namespace {

constexpr int64_t kMinuteMs = 60 * 1000;
constexpr std::string_view kMyInfo = "MyInfo";
constexpr std::string_view kKey = "Ignore";
// The list of the DCC prompts before it was the one list; taken over and emptied.
constexpr std::string_view kOldDccKey = "DccIgnore";

// Milliseconds since the first call; only differences between readings matter, for expiries and
// for the note interval.
int64_t steadyNow() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

// Splits on single spaces and skips empty pieces, so "a  b " gives "a" and "b" and no empty mask.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) out.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Bytes of the character at `at`: a CP949 double-byte character, or a UTF-8 sequence.
size_t charLength(std::string_view s, size_t at, bool utf8) {
    const unsigned char byte = static_cast<unsigned char>(s[at]);
    size_t length = 1;
    // In CP949, bytes 0x81 to 0xFE lead a two-byte character; in UTF-8 the lead byte gives two to
    // four bytes; any other high byte counts alone.
    if (byte >= 0x80) {
        if (!utf8)
            length = byte > 0x80 && byte < 0xFF ? 2 : 1;
        else
            length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    }
    return std::min(length, s.size() - at);
}

// "*" any run of characters, "?" one character; both strings folded already.  Backtracks only
// to the last "*", so it is linear in practice and never worse than quadratic.
bool globMatch(std::string_view mask, std::string_view text, bool utf8) {
    size_t m = 0, t = 0;
    size_t starM = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starM = ++m;
            starT = t;
            continue;
        }
        if (m < mask.size()) {
            const size_t ml = charLength(mask, m, utf8);
            const size_t tl = charLength(text, t, utf8);
            // "?" takes one byte of the mask but a whole character of the text.
            if (mask[m] == '?' || mask.substr(m, ml) == text.substr(t, tl)) {
                m += mask[m] == '?' ? 1 : ml;
                t += tl;
                continue;
            }
        }
        if (starM == std::string_view::npos) return false;
        // Retry with the last "*" taking one more character: for mask "a*c" on "abxc" the star
        // takes "b", then "bx", and then "c" matches.
        m = starM;
        starT += charLength(text, starT, utf8);
        t = starT;
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

bool isNickMask(std::string_view mask) {
    return mask.find('!') == std::string_view::npos && mask.find('@') == std::string_view::npos;
}

}  // namespace

IgnoreList::IgnoreList(const AppPaths& paths, std::function<int64_t()> now)
    : paths_(paths), now_(now ? std::move(now) : steadyNow) {
    const IniFile ini(paths_.settingsIni());
    masks_ = words(ini.readString(kMyInfo, kKey, ""));
    // Nicks from the older DCC list go through add, which normalizes them, skips duplicates and
    // saves; the old key is then emptied, so the move happens once.
    const std::vector<std::string> old = words(ini.readString(kMyInfo, kOldDccKey, ""));
    if (old.empty()) return;
    for (const std::string& nick : old) add(nick);
    paths_.settings().writeString(kMyInfo, kOldDccKey, "");
}

std::string IgnoreList::normalized(std::string_view mask) {
    if (mask.empty() || mask.find(' ') != std::string_view::npos) return {};
    std::string out(mask);
    const size_t bang = out.find('!');
    const size_t at = out.find('@');
    // After these two steps a mask has either both separators or neither.
    if (bang == std::string::npos && at != std::string::npos) out = "*!" + out;
    if (bang != std::string::npos && at == std::string::npos) out += "@*";
    if (isNickMask(out)) return out;
    // nick!user@host, each part there.
    const size_t b = out.find('!');
    const size_t a = out.find('@', b);
    // Rejects an empty nick, user or host ("!u@h", "n!@h", "n!u@") and an "@" that comes only
    // before the "!".
    if (b == 0 || a == std::string::npos || a == b + 1 || a + 1 == out.size()) return {};
    return out;
}

bool IgnoreList::matches(std::string_view mask, std::string_view nick,
                         std::string_view userHost) const {
    const std::string foldedMask = rules_.fold(mask);
    if (isNickMask(mask)) return globMatch(foldedMask, rules_.fold(nick), rules_.utf8);
    const size_t bang = foldedMask.find('!');
    if (userHost.empty()) {
        // Unknown address: only a mask that takes any user and host.
        return std::string_view(foldedMask).substr(bang + 1) == "*@*" &&
               globMatch(std::string_view(foldedMask).substr(0, bang), rules_.fold(nick),
                         rules_.utf8);
    }
    std::string full(nick);
    full += '!';
    full += userHost;
    return globMatch(foldedMask, rules_.fold(full), rules_.utf8);
}

bool IgnoreList::isIgnored(std::string_view nick, std::string_view userHost) const {
    if (masks_.empty() && forAMinute_.empty()) return false;
    if (!forAMinute_.empty()) {
        const int64_t now = now_();
        // Expired minute entries are removed along the way; forAMinute_ is mutable for this.
        std::erase_if(forAMinute_, [now](const Until& u) { return u.untilMs <= now; });
        for (const Until& u : forAMinute_)
            if (rules_.equal(u.nick, nick)) return true;
    }
    return std::any_of(masks_.begin(), masks_.end(),
                       [&](const std::string& mask) { return matches(mask, nick, userHost); });
}

bool IgnoreList::add(std::string_view mask) {
    const std::string kept = normalized(mask);
    if (kept.empty()) return false;
    // Duplicates are found by the name rules, so a mask that differs only by case mapping is not
    // added twice.
    if (std::any_of(masks_.begin(), masks_.end(),
                    [&](const std::string& m) { return rules_.equal(m, kept); }))
        return false;
    masks_.push_back(kept);
    save();
    return true;
}

bool IgnoreList::remove(std::string_view mask) {
    const std::string kept = normalized(mask);
    const size_t before = masks_.size();
    // Normalizing first lets "/unignore user@host" remove the stored "*!user@host".
    std::erase_if(masks_, [&](const std::string& m) { return rules_.equal(m, kept); });
    if (masks_.size() == before) return false;
    save();
    return true;
}

bool IgnoreList::ignoredForever(std::string_view nick) const {
    // This is exact equality under the name rules, not a glob: "guest*" in the list does not make
    // "guest1" ignored for ever.
    return std::any_of(masks_.begin(), masks_.end(),
                       [&](const std::string& m) { return rules_.equal(m, nick); });
}

void IgnoreList::setIgnoredForever(std::string_view nick, bool ignored) {
    if (ignored)
        add(nick);
    else
        remove(nick);
}

void IgnoreList::ignoreForAMinute(std::string_view nick) {
    if (nick.empty()) return;
    forAMinute_.push_back({std::string(nick), now_() + kMinuteMs});
}

bool IgnoreList::noteDue() {
    const int64_t now = now_();
    // Starting at INT64_MIN makes the first call return true and keeps the subtraction from
    // overflowing.
    if (lastNoteMs_ != INT64_MIN && now - lastNoteMs_ < kMinuteMs) return false;
    lastNoteMs_ = now;
    return true;
}

void IgnoreList::save() const {
    std::string text;
    for (const std::string& mask : masks_) text += (text.empty() ? "" : " ") + mask;
    paths_.settings().writeString(kMyInfo, kKey, text);
}

}  // namespace quib
