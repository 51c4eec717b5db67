/*
 * Reads the feature tokens of 005 replies into the per-connection ServerFeatures and answers
 * questions from them. apply walks one line's parameters after the first and hands each
 * space-separated word to applyToken. applyToken unescapes the value, checks it and stores it, or
 * uses setDefault to put one feature back to what a fresh object holds. A PREFIX or CHANTYPES
 * value that fails its check leaves the old setting, an unknown CASEMAPPING becomes rfc1459 and a
 * bad count becomes none. Only a change to rules_ is reported; modeKind, channelLimit and
 * channelsCounted read the other stored strings as sent.
 */
#include "core/irc/ServerFeatures.h"

#include <algorithm>
#include <cctype>

#include "core/irc/ParsedLine.h"

namespace quib {

namespace {

// Longest value kept of a token: a server that sends more gets the default instead.
constexpr size_t kMaxValue = 128;
// Member statuses and channel prefixes a server may name at most.
constexpr size_t kMaxPrefixes = 16;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "\x20" and its kind stand for the byte they name; anything else is taken as it is.
std::string unescaped(std::string_view value) {
    std::string out;
    for (size_t at = 0; at < value.size(); ++at) {
        // Needs four bytes from the backslash on, so at + 3 must still be inside the value; a
        // "\x2" at the very end is kept as typed.
        if (value[at] == '\\' && at + 3 < value.size() && value[at + 1] == 'x') {
            const int high = hexDigit(value[at + 2]);
            const int low = hexDigit(value[at + 3]);
            if (high >= 0 && low >= 0) {
                const char byte = char(high * 16 + low);
                // A line end or NUL inside a name would break the lines it is shown in.
                out.push_back(byte == '\r' || byte == '\n' || byte == '\0' ? ' ' : byte);
                // Skips the x and both digits; the loop's own increment then steps past the last
                // one.
                at += 3;
                continue;
            }
        }
        // Sent as they are, the same bytes are mended the same way.
        const char byte = value[at];
        out.push_back(byte == '\r' || byte == '\n' || byte == '\0' ? ' ' : byte);
    }
    return out;
}

// A positive count; nothing for anything else (also for absurd sizes).
std::optional<int> count(std::string_view value) {
    // Nine digits at most keeps n below 1,000,000,000, so it cannot overflow an int; "0", "" and
    // signs all give nothing.
    if (value.empty() || value.size() > 9) return std::nullopt;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n <= 0) return std::nullopt;
    return n;
}

// Printable ASCII that is neither a letter, a digit, a comma nor a colon; space and DEL fail too.
bool isPrefixSymbol(char c) {
    return c > ' ' && c < 0x7F && !std::isalnum(static_cast<unsigned char>(c)) && c != ',' &&
           c != ':';
}

// "(qaohv)~&@%+": as many distinct letters as distinct symbols; nothing when it is not that.
std::optional<MemberPrefixes> parsePrefix(std::string_view value) {
    // An empty value means no member statuses at all: both strings are empty, unlike the default
    // "ov" and "@+".
    if (value.empty()) return MemberPrefixes{"", ""};
    if (value.front() != '(') return std::nullopt;
    const size_t close = value.find(')');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view modes = value.substr(1, close - 1);
    const std::string_view symbols = value.substr(close + 1);
    // Example: "(qaohv)~&@%+" gives modes "qaohv" and symbols "~&@%+", five each, paired by
    // position, so q is shown as ~ and ranks highest.
    if (modes.size() != symbols.size() || modes.size() > kMaxPrefixes) return std::nullopt;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (!std::isalpha(static_cast<unsigned char>(modes[i])) || !isPrefixSymbol(symbols[i]))
            return std::nullopt;
        // find returns the first position, so a letter or symbol seen earlier in its string fails
        // here; "(oo)@+" is refused.
        if (modes.find(modes[i]) != i || symbols.find(symbols[i]) != i) return std::nullopt;
    }
    return MemberPrefixes{std::string(modes), std::string(symbols)};
}

std::optional<CaseMapping> parseCaseMapping(std::string_view value) {
    if (value == "ascii") return CaseMapping::Ascii;
    if (value == "rfc1459") return CaseMapping::Rfc1459;
    if (value == "strict-rfc1459") return CaseMapping::StrictRfc1459;
    return std::nullopt;
}

}  // namespace

// Assigning a fresh object restores every field; the encoding is set again because it comes from
// the caller, not from the server.
void ServerFeatures::reset(bool utf8) {
    *this = ServerFeatures();
    rules_.names.utf8 = utf8;
}

bool ServerFeatures::apply(const ParsedLine& line) {
    bool changed = false;
    // Starts at 1 because parameter 0 is the target (our nick in "005 me ..."), not a token.
    for (size_t i = 1; i < line.paramCount; ++i) {
        if (line.isTrailing(i)) break;
        // The last parameter of a long line holds the rest, words and the closing text.
        std::string_view rest = line.param(i);
        while (!rest.empty()) {
            const size_t space = rest.find(' ');
            const std::string_view token = rest.substr(0, space);
            rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
            if (token.empty()) continue;
            // Trailing text such as ":are supported" ends the tokens, also when it sits inside the
            // last, long parameter.
            if (token.front() == ':') return changed;
            // applyToken is called first so that every token is applied, even once changed is
            // already true.
            changed = applyToken(token) || changed;
        }
    }
    return changed;
}

void ServerFeatures::setDefault(std::string_view name) {
    // A default-constructed object supplies each value, so these are the same defaults a new
    // connection starts from.
    const ServerFeatures fresh;
    if (name == "PREFIX")
        rules_.prefixes = fresh.rules_.prefixes;
    else if (name == "CHANTYPES")
        chanTypes_ = fresh.chanTypes_;
    else if (name == "CHANMODES")
        chanModes_ = fresh.chanModes_;
    else if (name == "CASEMAPPING")
        rules_.names.mapping = fresh.rules_.names.mapping;
    else if (name == "CHANLIMIT")
        chanLimit_.clear();
    else if (name == "MAXCHANNELS")
        maxChannels_.reset();
    else if (name == "NICKLEN")
        nickLength_.reset();
    else if (name == "TOPICLEN")
        topicLength_.reset();
    else if (name == "NETWORK")
        network_.clear();
}

bool ServerFeatures::applyToken(std::string_view token) {
    // Copied before any change; each return below compares against it to tell whether statuses or
    // case rules moved.
    const MemberRules before = rules_;
    if (token.front() == '-') {
        setDefault(token.substr(1));
        return !(rules_ == before);
    }
    const size_t equals = token.find('=');
    const std::string_view name = token.substr(0, equals);
    // A token without "=" has an empty value, so "PREFIX" alone gives no statuses and "NETWORK"
    // alone clears the name.
    const std::string value =
        equals == std::string_view::npos ? std::string() : unescaped(token.substr(equals + 1));
    // Measured after unescaping; an over-long value resets the feature instead of keeping a cut
    // one.
    if (value.size() > kMaxValue) {
        setDefault(name);
        return !(rules_ == before);
    }
    if (name == "PREFIX") {
        if (auto prefixes = parsePrefix(value)) rules_.prefixes = std::move(*prefixes);
    } else if (name == "CHANTYPES") {
        if (value.size() <= kMaxPrefixes &&
            std::all_of(value.begin(), value.end(), [](char c) { return isPrefixSymbol(c); }))
            chanTypes_ = value;
    } else if (name == "CHANMODES") {
        chanModes_ = value;
    } else if (name == "CASEMAPPING") {
        // An unknown mapping name falls back to rfc1459, not to the previous mapping.
        rules_.names.mapping = parseCaseMapping(value).value_or(CaseMapping::Rfc1459);
    } else if (name == "CHANLIMIT") {
        chanLimit_ = value;
    } else if (name == "MAXCHANNELS") {
        maxChannels_ = count(value);
    } else if (name == "NICKLEN") {
        nickLength_ = count(value);
    } else if (name == "TOPICLEN") {
        topicLength_ = count(value);
    } else if (name == "NETWORK") {
        network_ = value;
    }
    return !(rules_ == before);
}

// Each comma in CHANMODES moves on to the next kind. With the default "b,k,l,imnpst", 'k' gives
// 'B' and 'm' gives 'D'; the walk stops at a fifth group with 0.
char ServerFeatures::modeKind(char letter) const {
    char kind = 'A';
    for (char c : chanModes_) {
        if (c == ',') {
            if (kind == 'D') return 0;
            ++kind;
        } else if (c == letter) {
            return kind;
        }
    }
    return 0;
}

int ServerFeatures::channelsCounted(std::string_view channel,
                                    const std::vector<std::string>& joined) const {
    // Without CHANLIMIT every joined channel counts against the single MAXCHANNELS limit; an empty
    // channel name also counts them all.
    if (chanLimit_.empty() || channel.empty()) return int(joined.size());
    // Channels of the prefixes that share the limit of `channel`.
    std::string_view rest = chanLimit_;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        // An entry's prefixes are what comes before ':'; an entry without a colon is read whole as
        // prefixes.
        const std::string_view kinds = entry.substr(0, entry.find(':'));
        if (kinds.find(channel.front()) == std::string_view::npos) continue;
        // With "#&:120,+:10" and channel "#a", joined "#x", "&y" and "+z" count 2.
        return int(std::count_if(joined.begin(), joined.end(), [kinds](const std::string& name) {
            return !name.empty() && kinds.find(name.front()) != std::string_view::npos;
        }));
    }
    // A prefix that CHANLIMIT does not name shares no limit, so nothing counts against it.
    return 0;
}

std::optional<int> ServerFeatures::channelLimit(std::string_view channel) const {
    // MAXCHANNELS, which may itself be nothing, applies only when CHANLIMIT is absent.
    if (chanLimit_.empty()) return maxChannels_;
    if (channel.empty()) return std::nullopt;
    // "#&:120,+:10": each group of prefixes with the count they share.
    std::string_view rest = chanLimit_;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view entry = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) continue;
        // The first group naming the channel's first character wins; its number goes through
        // count, so "#:" with no number means no limit.
        if (entry.substr(0, colon).find(channel.front()) != std::string_view::npos)
            return count(entry.substr(colon + 1));
    }
    return std::nullopt;
}

}  // namespace quib
