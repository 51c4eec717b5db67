/*
 * Runs IRCv3 capability negotiation and an optional SASL login while the connection registers.
 * start() sends CAP LS 302, and phase_ moves from Listing through Requesting and Authenticating to
 * Done; handle() and handleRaw() feed server lines in, and each answer advances the phase, asks
 * for more, or ends it. Each waiting step arms a countdown on the ticker whose expiry ends that
 * step. Results leave through CapEvents (lines to send, the end of negotiation, an advertised STS
 * policy, a failed required login), and notes go to the status log. While a negotiation is under
 * way, holdsBack() tells the caller which outgoing lines must wait.
 */
#include "core/session/CapNegotiation.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "core/irc/ParsedLine.h"
#include "core/platform/Cp949.h"
#include "core/platform/Number.h"
#include "core/session/Sasl.h"
#include "core/session/StatusNotes.h"

namespace quib {

namespace {

// What this client makes use of, in the order it asks for them.  "sts" is never asked for: its
// policy is read from the offer.
constexpr std::array<std::string_view, 8> kSupported = {
    "multi-prefix",   "server-time",   "message-tags", "away-notify",
    "account-notify", "extended-join", "chghost",      "cap-notify",
};
// sasl is kept out of kSupported because request() asks for it only when credentials allow a
// login, and onNew() never asks for it.
constexpr std::string_view kSasl = "sasl";

// Exact, case-sensitive match, unlike the subcommand checks that use equalsAscii.
bool isSupported(std::string_view name) {
    return name == kSasl ||
           std::find(kSupported.begin(), kSupported.end(), name) != kSupported.end();
}

bool equalsAscii(std::string_view a, std::string_view b) {
    // Sizes must match first, so "CAP" never equals "CAPX"; the unsigned char casts keep bytes
    // above 127 valid for toupper.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Calls `each` with every space-separated word of a capability list.
template <typename Each>
void forEachWord(std::string_view list, Each each) {
    while (!list.empty()) {
        // Runs of spaces are skipped, so no empty word is ever passed on: "a  b " yields "a" and
        // "b" and then the list is empty.
        const size_t start = list.find_first_not_of(' ');
        if (start == std::string_view::npos) return;
        list.remove_prefix(start);
        const size_t end = list.find(' ');
        each(list.substr(0, end));
        if (end == std::string_view::npos) return;
        list.remove_prefix(end + 1);
    }
}

// The display form of an account the server names: ours as the user typed it, another as sent.
std::string shownAccount(std::string_view fromServer, const std::string& ourUtf8) {
    // An empty name or our own name shows the account as the user typed it, in CP949; any other
    // name keeps the server's bytes unchanged.
    if (fromServer.empty() || fromServer == ourUtf8) return cp949::fromUtf8(ourUtf8);
    return std::string(fromServer);
}

}  // namespace

// Reads comma-separated key=value items; only values of 1 to 10 decimal digits count, which keeps
// stoll within int64, and a later item overrides an earlier one. "port=6697,duration=2592000"
// gives port 6697 and duration 2592000; unknown keys and "port=abc" are ignored.
std::optional<StsPolicy> parseStsValue(std::string_view value) {
    StsPolicy policy;
    while (!value.empty()) {
        const size_t comma = value.find(',');
        const std::string_view item = value.substr(0, comma);
        const size_t equals = item.find('=');
        const std::string_view key = item.substr(0, equals);
        const std::string_view number =
            equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
        const bool digits =
            !number.empty() && number.size() <= 10 &&
            std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits && key == "port") {
            const int64_t port = leadingNumber(number);
            // A port outside 1..65535 is dropped, so "port=70000" alone yields no policy.
            if (port > 0 && port <= 65535) policy.port = int(port);
        } else if (digits && key == "duration") {
            policy.duration = int64_t(std::stoll(std::string(number)));
        }
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    // An input that set neither field, such as an empty value or only unknown keys, gives no
    // policy at all.
    if (!policy.port && !policy.duration) return std::nullopt;
    return policy;
}

CapNegotiation::CapNegotiation(CapEvents& events, LineStore& statusLog)
    : events_(events), statusLog_(statusLog) {}

CapNegotiation::~CapNegotiation() {
    // The ticker's callback captures this (see waitFor), so it is stopped before the object goes
    // away.
    ticker_->stop();
}

void CapNegotiation::setTicker(SecondTicker* ticker) {
    ticker_.choose(ticker);
}

// ---- the life of one negotiation ----

void CapNegotiation::reset() {
    // Credentials are not cleared here; start() replaces them right after.
    ticker_->stop();
    phase_ = Phase::Off;
    offered_.clear();
    enabled_.clear();
    requested_.clear();
    lsLines_ = 0;
    lsTruncatedNoted_ = false;
    endSent_ = false;
    authenticatedNoted_ = false;
    payloadSent_ = false;
    stsNoted_ = false;
    welcomed_ = false;
    mechanism_.clear();
    secondsLeft_ = 0;
}

void CapNegotiation::start(Credentials credentials) {
    reset();
    credentials_ = std::move(credentials);
    phase_ = Phase::Listing;
    // Version 302 asks for multi-line LS replies with values, which onLs and addOffered read.
    events_.sendCapLine("CAP LS 302\r\n");
    waitFor(kCapTimeoutSeconds);
}

bool CapNegotiation::welcomed() {
    // Set first in every case so onNumeric can tell a 451 after registration from one answering
    // CAP END.
    welcomed_ = true;
    // A server that registers without waiting for CAP END has ended the negotiation itself.
    if (phase_ == Phase::Off || phase_ == Phase::Done) return true;
    // Registration has already happened without the required login, so the negotiation ends with
    // saslRequiredFailed and false tells the caller.
    if (loginRequired()) {
        appendStatusNote(statusLog_, "서버가 인증이 끝나기 전에 등록을 마쳤습니다.\r\n");
        endWithoutLogin();
        return false;
    }
    // No CAP END is sent: the welcome shows registration is already complete.
    phase_ = Phase::Done;
    ticker_->stop();
    events_.negotiationEnded();
    return true;
}

bool CapNegotiation::holdsBack(std::string_view line) const {
    if (phase_ != Phase::Listing && phase_ != Phase::Requesting &&
        phase_ != Phase::Authenticating)
        return false;
    // The command is the first word, up to a space or line end, compared case-insensitively: "nick
    // foo" passes, "PRIVMSG #c :hi" is held until the phase is Done or Off.
    const std::string_view command = line.substr(0, line.find_first_of(" \r\n"));
    for (std::string_view passes : {"CAP", "AUTHENTICATE", "PASS", "NICK", "USER", "PONG", "PING",
                                    "QUIT"})
        if (equalsAscii(command, passes)) return false;
    return true;
}

void CapNegotiation::waitFor(int seconds) {
    // Each call restarts the countdown; onLs calls it for every LS line, so a long multi-line
    // listing times out only after a silent gap.
    secondsLeft_ = seconds;
    ticker_->start([this] { tick(); });
}

bool CapNegotiation::loginRequired() const {
    // A required flag with an empty account counts as not required, and registration then goes on
    // without a login.
    return credentials_.required && !credentials_.accountUtf8.empty();
}

void CapNegotiation::finishOrEnd() {
    if (loginRequired())
        endWithoutLogin();
    else
        finish();
}

void CapNegotiation::finish() {
    ticker_->stop();
    phase_ = Phase::Done;
    // endSent_ keeps CAP END and negotiationEnded to at most once per negotiation, however many
    // paths reach finish().
    if (endSent_) return;
    endSent_ = true;
    events_.sendCapLine("CAP END\r\n");
    events_.negotiationEnded();
}

void CapNegotiation::tick() {
    // A stray tick after Done or Off only stops the ticker.
    if (phase_ != Phase::Listing && phase_ != Phase::Requesting &&
        phase_ != Phase::Authenticating) {
        ticker_->stop();
        return;
    }
    // waitFor(3) acts on the third tick; the first two return here.
    if (--secondsLeft_ > 0) return;
    if (phase_ == Phase::Authenticating) {
        appendStatusNote(statusLog_, "서버가 %d초 안에 인증에 답하지 않아 인증을 그만둡니다.\r\n",
                         kSaslTimeoutSeconds);
        // The server is told to abort the exchange before saslFailed decides whether to carry on
        // or disconnect.
        events_.sendCapLine("AUTHENTICATE *\r\n");
        saslFailed();
        return;
    }
    appendStatusNote(statusLog_,
                     loginRequired() ? "서버가 %d초 안에 CAP에 답하지 않았습니다.\r\n"
                                     : "서버가 %d초 안에 CAP에 답하지 않았습니다. 그대로 "
                                       "등록합니다.\r\n",
                     kCapTimeoutSeconds);
    finishOrEnd();
}

// ---- lines ----

bool CapNegotiation::handle(const ParsedLine& line) {
    // Only lines with a server prefix are looked at; anything else is left to the caller.
    if (line.form != ParsedLine::Form::ServerPrefix) return false;
    if (line.Command == "CAP") {
        onCap(line);
        return true;
    }
    const std::string_view command = line.Command;
    if (command.size() != 3 ||
        !std::all_of(command.begin(), command.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // The three checked digits are built into a number: "904" gives 9*100 + 0*10 + 4 = 904.
    return onNumeric(line, (command[0] - '0') * 100 + (command[1] - '0') * 10 + (command[2] - '0'));
}

void CapNegotiation::onCap(const ParsedLine& line) {
    // param(0) is the target, often "*" before registration; param(1) is the subcommand.
    const std::string_view sub = line.param(1);
    if (equalsAscii(sub, "LS")) {
        onLs(line);
    } else if (equalsAscii(sub, "ACK")) {
        onAck(line.param(2));
    } else if (equalsAscii(sub, "NAK")) {
        // A NAK refuses the whole REQ line, so a refusal while requesting ends the negotiation;
        // NAKs at other times, such as for a CAP NEW request, are ignored.
        if (phase_ != Phase::Requesting) return;
        const std::string refused(line.param(2));
        appendStatusNote(statusLog_,
                         loginRequired() ? "서버가 기능 요청을 거절했습니다 (%s).\r\n"
                                         : "서버가 기능 요청을 거절했습니다 (%s). 그대로 "
                                           "등록합니다.\r\n",
                         refused.c_str());
        finishOrEnd();
    } else if (equalsAscii(sub, "NEW")) {
        onNew(line.param(2));
    } else if (equalsAscii(sub, "DEL")) {
        onDel(line.param(2));
    }
}

void CapNegotiation::onLs(const ParsedLine& line) {
    if (phase_ != Phase::Listing) return;  // an LS we did not ask for
    // In a multi-line reply, "CAP * LS * :list", the lone "*" in param(2) says more lines follow
    // and moves the list to param(3).
    const bool more = line.paramCount >= 4 && line.param(2) == "*";
    addOffered(more ? line.param(3) : line.param(2));
    ++lsLines_;
    waitFor(kCapTimeoutSeconds);
    // Further lines are awaited until kMaxLsLines have come; past that, the list so far is used as
    // if complete.
    if (more && lsLines_ < kMaxLsLines) return;
    if (more && !lsTruncatedNoted_) {
        lsTruncatedNoted_ = true;
        appendStatusNote(statusLog_,
                         "서버가 알린 기능 목록이 끝나지 않아 받은 데까지만 씁니다.\r\n");
    }
    noteSts();
    request();
}

void CapNegotiation::addOffered(std::string_view list) {
    forEachWord(list, [this](std::string_view word) {
        const size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : word.substr(equals + 1);
        // Empty or oversized names and values are dropped silently and take none of the
        // kMaxOffered slots.
        if (name.empty() || name.size() > kMaxNameBytes || value.size() > kMaxValueBytes) return;
        // A name offered again keeps its place and takes the newer value, so repeats never use up
        // slots.
        for (auto& [known, knownValue] : offered_)
            if (known == name) {
                knownValue.assign(value);
                return;
            }
        // Shares lsTruncatedNoted_ with onLs, so at most one of the two truncation notes is
        // written per negotiation.
        if (offered_.size() >= kMaxOffered) {
            if (!lsTruncatedNoted_) {
                lsTruncatedNoted_ = true;
                appendStatusNote(statusLog_,
                                 "서버가 알린 기능이 너무 많아 앞의 %zu개만 씁니다.\r\n",
                                 kMaxOffered);
            }
            return;
        }
        offered_.emplace_back(name, value);
    });
}

void CapNegotiation::request() {
    std::vector<std::string> names;
    // Names keep the order of kSupported; sasl, when asked for, comes last.
    for (std::string_view name : kSupported)
        if (offered(name)) names.emplace_back(name);
    // A login needs an account plus a password or a certificate; when no login is required,
    // missing credentials only mean sasl is not asked for.
    const bool canAuthenticate = !credentials_.accountUtf8.empty() &&
                                 (!credentials_.passwordUtf8.empty() || credentials_.certificate);
    if (canAuthenticate && offered(kSasl)) {
        names.emplace_back(kSasl);
    } else if (loginRequired()) {
        // An account whose password is missing (none typed, or the keyring did not give it)
        // cannot log in any more than a server without SASL lets it.
        if (canAuthenticate) {
            appendStatusNote(statusLog_, "서버가 SASL 인증을 지원하지 않습니다.\r\n");
        } else {
            const std::string account = cp949::fromUtf8(credentials_.accountUtf8);
            appendStatusNote(statusLog_,
                             "계정 암호도 클라이언트 인증서도 없어 계정 %s(으)로 인증할 수 "
                             "없습니다.\r\n",
                             account.c_str());
        }
        endWithoutLogin();
        return;
    }
    // Nothing to ask for ends the negotiation at once with CAP END.
    if (names.empty()) {
        finish();
        return;
    }
    phase_ = Phase::Requesting;
    requestFrom(names);
    waitFor(kCapTimeoutSeconds);
}

void CapNegotiation::requestFrom(const std::vector<std::string>& names) {
    // requested_ gathers every name asked for, through the first request and through NEW, without
    // repeats; onAck enables only names found here.
    for (const std::string& name : names)
        if (std::find(requested_.begin(), requested_.end(), name) == requested_.end())
            requested_.push_back(name);
    std::string line = "CAP REQ :";
    // All names go in one line: {"multi-prefix", "sasl"} gives "CAP REQ :multi-prefix sasl".
    for (size_t i = 0; i < names.size(); ++i) line += (i ? " " : "") + names[i];
    line += "\r\n";
    events_.sendCapLine(line);
}

void CapNegotiation::onAck(std::string_view list) {
    forEachWord(list, [this](std::string_view word) {
        // A leading '-' marks a capability being turned off; the '~' and '=' modifiers are
        // stripped too before the name is matched.
        const bool removed = !word.empty() && word.front() == '-';
        while (!word.empty() && (word.front() == '-' || word.front() == '~' || word.front() == '='))
            word.remove_prefix(1);
        const auto at = std::find(enabled_.begin(), enabled_.end(), word);
        if (removed) {
            if (at != enabled_.end()) enabled_.erase(at);
        } else if (at == enabled_.end() &&
                   std::find(requested_.begin(), requested_.end(), word) != requested_.end()) {
            // Only what we asked for: an ACK naming more enables nothing of it.
            enabled_.emplace_back(word);
        }
    });
    // Only the answer to our request moves the registration on; a repeated ACK changes the set
    // and nothing else.
    if (phase_ != Phase::Requesting) return;
    // sasl was requested only when a login is possible, so its acknowledgement starts
    // authentication; without it a required login ends the connection and anything else simply
    // finishes.
    if (enabled(kSasl)) {
        startSasl();
    } else if (loginRequired()) {
        appendStatusNote(statusLog_, "서버가 SASL 인증 요청을 받아들이지 않았습니다.\r\n");
        endWithoutLogin();
    } else {
        finish();
    }
}

void CapNegotiation::onNew(std::string_view list) {
    addOffered(list);
    std::vector<std::string> names;
    forEachWord(list, [&](std::string_view word) {
        const std::string_view name = word.substr(0, word.find('='));
        // Already-enabled capabilities are not asked for again, and sasl is never requested here.
        if (name != kSasl && isSupported(name) && !enabled(name) &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.emplace_back(name);
    });
    // Clearing the flag lets an sts value in the NEW list be reported again.
    stsNoted_ = false;
    noteSts();
    // phase_ is left as it is, so once the negotiation is done the ACK to this request only
    // updates the enabled set.
    if (!names.empty()) requestFrom(names);
}

void CapNegotiation::onDel(std::string_view list) {
    forEachWord(list, [this](std::string_view name) {
        // Names are matched exactly; a deleted capability is also forgotten as offered, so
        // offered() no longer reports it.
        enabled_.erase(std::remove(enabled_.begin(), enabled_.end(), name), enabled_.end());
        offered_.erase(std::remove_if(offered_.begin(), offered_.end(),
                                      [name](const auto& entry) { return entry.first == name; }),
                       offered_.end());
    });
}

void CapNegotiation::noteSts() {
    if (stsNoted_) return;
    const std::optional<std::string> value = offered("sts");
    if (!value) return;
    // Marked as noted even when the value does not parse, so a bad policy is read once per listing
    // and raises no event.
    stsNoted_ = true;
    if (const std::optional<StsPolicy> policy = parseStsValue(*value))
        events_.stsAdvertised(*policy);
}

bool CapNegotiation::onNumeric(const ParsedLine& line, int number) {
    switch (number) {
        case 410:  // invalid CAP subcommand: names the subcommand, not CAP
        case 421:  // unknown command
        case 451: {  // not registered
            const bool listingOrRequesting =
                phase_ == Phase::Listing || phase_ == Phase::Requesting;
            // Many servers answer with the bare "451 * :You have not registered", naming no
            // command.  While we list or request, everything else we send is held back or is
            // part of the registration, so any 451 then answers CAP; so does one between our
            // CAP END and the welcome.
            const bool answersCap =
                number == 410 || equalsAscii(line.param(1), "CAP") ||
                (number == 451 && (listingOrRequesting || (endSent_ && !welcomed_)));
            // Any other 421 or 451 answers a command of the user's and is left for the caller to
            // show.
            if (!answersCap) return false;
            if (listingOrRequesting) {
                appendStatusNote(statusLog_,
                                 loginRequired()
                                     ? "서버가 CAP 명령을 모릅니다.\r\n"
                                     : "서버가 CAP 명령을 모릅니다. 그대로 등록합니다.\r\n");
                // Without CAP the registration goes on plainly, unless a login was required.
                finishOrEnd();
                return true;
            }
            // Our own CAP END to a server without CAP draws one more of these before the
            // welcome; after it, a refusal answers something the user typed.
            return phase_ != Phase::Off && !welcomed_;
        }
        case 900: {  // logged in as: target, mask, account, words
            if (!authenticatedNoted_) {
                authenticatedNoted_ = true;
                // In "900 target mask account :words" the account is param(2); authenticatedNoted_
                // is shared with saslSucceeded, so a 900 followed by a 903 writes one note.
                const std::string account = shownAccount(line.param(2), credentials_.accountUtf8);
                appendStatusNote(statusLog_, "계정 %s(으)로 인증되었습니다\r\n", account.c_str());
            }
            return true;
        }
        case 901:
            appendStatusNote(statusLog_, "계정에서 로그아웃되었습니다.\r\n");
            return true;
        case 903:
            // Outside authentication the numeric is consumed but changes nothing.
            if (phase_ != Phase::Authenticating) return true;
            // 903 names no account, so the empty name makes shownAccount fall back to ours.
            saslSucceeded({});
            return true;
        case 902:
        case 904:
        case 905: {
            if (phase_ != Phase::Authenticating) return true;
            // The reason is the last parameter; a line with no parameters reads param(0) instead
            // of an index below zero.
            const std::string words(line.param(line.paramCount ? line.paramCount - 1 : 0));
            const char* what = number == 902 ? "계정이 잠겨 있어 인증하지 못했습니다 (%s).\r\n"
                               : number == 905 ? "인증 정보가 너무 길어 인증하지 못했습니다 "
                                                 "(%s).\r\n"
                                               : "계정 인증에 실패했습니다 (%s).\r\n";
            appendStatusNote(statusLog_, what, words.c_str());
            saslFailed();
            return true;
        }
        case 906:
            appendStatusNote(statusLog_, "계정 인증을 그만두었습니다.\r\n");
            if (phase_ == Phase::Authenticating) saslFailed();
            return true;
        case 907:
            appendStatusNote(statusLog_, "이미 인증된 계정입니다.\r\n");
            // Already logged in counts as success, so the negotiation ends with CAP END.
            if (phase_ == Phase::Authenticating) finish();
            return true;
        case 908: {
            // 908 only reports the mechanisms the server accepts; the phase is left alone.
            const std::string mechanisms(line.param(1));
            appendStatusNote(statusLog_, "서버가 받는 인증 방식: %s\r\n", mechanisms.c_str());
            return true;
        }
        default:
            return false;
    }
}

// ---- SASL ----

void CapNegotiation::startSasl() {
    // The sasl value is the offered mechanism list; EXTERNAL is chosen when a certificate is
    // present and offered, PLAIN only when a password exists.
    const std::string offeredMechanisms = offered(kSasl).value_or(std::string());
    if (credentials_.certificate && sasl::offers(offeredMechanisms, "EXTERNAL"))
        mechanism_ = "EXTERNAL";
    else if (!credentials_.passwordUtf8.empty() && sasl::offers(offeredMechanisms, "PLAIN"))
        mechanism_ = "PLAIN";
    else
        mechanism_.clear();
    if (mechanism_.empty()) {
        appendStatusNote(statusLog_,
                         "서버가 받는 인증 방식(%s)으로는 이 계정을 인증할 수 없습니다.\r\n",
                         offeredMechanisms.c_str());
        phase_ = Phase::Authenticating;
        saslFailed();
        return;
    }
    const std::string account = cp949::fromUtf8(credentials_.accountUtf8);
    const std::string place = cp949::fromUtf8(credentials_.passwordPlaceNoteUtf8);
    // The note on where the password came from is shown only for PLAIN, the one mechanism that
    // sends it.
    appendStatusNote(statusLog_, "계정 %s(으)로 인증합니다 (%s). %s\r\n", account.c_str(),
                     mechanism_.c_str(), mechanism_ == "PLAIN" ? place.c_str() : "");
    phase_ = Phase::Authenticating;
    // Cleared so the server's first "+" gets the payload and any later one ends the attempt.
    payloadSent_ = false;
    events_.sendCapLine("AUTHENTICATE " + mechanism_ + "\r\n");
    waitFor(kSaslTimeoutSeconds);
}

bool CapNegotiation::handleRaw(std::string_view line) {
    // Only while authenticating; false leaves every other line to normal parsing.
    if (phase_ != Phase::Authenticating) return false;
    std::string_view rest = line;
    // Each strip takes min with the size, so a missing space (npos) drops the whole rest instead
    // of removing past the end. "@t=1 :srv AUTHENTICATE +\r\n" is cut down to "+".
    if (!rest.empty() && rest.front() == '@')
        rest.remove_prefix(std::min(rest.size(), rest.find(' ')));
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    if (!rest.empty() && rest.front() == ':')
        rest.remove_prefix(std::min(rest.size(), rest.find(' ')));
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    constexpr std::string_view kCommand = "AUTHENTICATE ";
    if (!equalsAscii(rest.substr(0, kCommand.size()), kCommand)) return false;
    rest.remove_prefix(kCommand.size());
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    if (!rest.empty() && rest.front() == ':') rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r' || rest.back() == ' '))
        rest.remove_suffix(1);
    onAuthenticate(rest);
    return true;
}

void CapNegotiation::onAuthenticate(std::string_view argument) {
    if (argument != "+" || payloadSent_) {
        // Neither mechanism of ours expects a challenge: whatever else comes ends the attempt.
        appendStatusNote(statusLog_, "서버의 인증 요청을 알아들을 수 없어 인증을 그만둡니다.\r\n");
        events_.sendCapLine("AUTHENTICATE *\r\n");
        saslFailed();
        return;
    }
    // Set before the payload goes out, so a second "+" takes the abort path above.
    payloadSent_ = true;
    const std::string payload =
        mechanism_ == "PLAIN"
            ? sasl::plainPayload(credentials_.accountUtf8, credentials_.passwordUtf8)
            : std::string();
    for (const std::string& piece : sasl::authenticateLines(payload)) events_.sendCapLine(piece);
    // Restarts the countdown for the server's 903 or failure numeric.
    waitFor(kSaslTimeoutSeconds);
}

void CapNegotiation::saslSucceeded(std::string_view account) {
    if (!authenticatedNoted_) {
        authenticatedNoted_ = true;
        const std::string shown = shownAccount(account, credentials_.accountUtf8);
        appendStatusNote(statusLog_, "계정 %s(으)로 인증되었습니다\r\n", shown.c_str());
    }
    finish();
}

void CapNegotiation::saslFailed() {
    // Only the flag is checked: an attempt happens only with an account, so this matches
    // loginRequired().
    if (credentials_.required) {
        endWithoutLogin();
        return;
    }
    appendStatusNote(statusLog_, "인증 없이 접속을 계속합니다.\r\n");
    finish();
}

void CapNegotiation::endWithoutLogin() {
    // No CAP END is sent and negotiationEnded is not raised; saslRequiredFailed alone reports this
    // outcome.
    ticker_->stop();
    phase_ = Phase::Done;
    appendStatusNote(statusLog_,
                     "인증 실패시 접속 끊기가 켜져 있어 접속을 끊습니다. 다시 접속하지 "
                     "않습니다.\r\n");
    events_.saslRequiredFailed();
}

// ---- what is known ----

bool CapNegotiation::enabled(std::string_view capability) const {
    return std::find(enabled_.begin(), enabled_.end(), capability) != enabled_.end();
}

std::vector<std::string> CapNegotiation::enabledList() const {
    // Returned by value, so the caller's list does not change with a later ACK or DEL.
    return enabled_;
}

std::optional<std::string> CapNegotiation::offered(std::string_view capability) const {
    // addOffered keeps names unique, so the first match is the only one.
    for (const auto& [name, value] : offered_)
        if (name == capability) return value;
    return std::nullopt;
}

}  // namespace quib
