#pragma once
// Capability negotiation and SASL during the registration: "CAP LS 302" goes out before NICK and
// USER, the offered list (over as many LS lines as the server needs) is read, what we support
// and the server offers is requested, the account is authenticated when one is set, and
// "CAP END" always closes the negotiation: after ACK or NAK, after SASL, when the server does
// not know CAP (421, 451, 410) and when it says nothing for 10 seconds.  Later CAP NEW / DEL
// and ACKs keep the set of enabled capabilities current.  The one exception to CAP END: when the
// user named an account and required the login, every way the negotiation can end without one
// (no SASL offered or granted, no CAP, silence, a welcome before the login is done, a failed
// login) ends the connection instead.
//
// Everything a server sends here is bounded: the offered list keeps at most kMaxOffered
// capabilities of limited length, and an LS that never ends is taken as ended after
// kMaxLsLines lines.  The enabled set only ever holds names of our own list.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/session/QtSecondTicker.h"

namespace quib {

class LineStore;
struct ParsedLine;

// A server's "sts" capability value: a plain connection upgrades to TLS on `port`; a TLS
// connection keeps the policy for `duration` seconds.
struct StsPolicy {
    std::optional<int> port;
    std::optional<int64_t> duration;
};
// The policy of an "sts" value ("port=6697,duration=2592000"); nothing when it names neither.
std::optional<StsPolicy> parseStsValue(std::string_view value);

class CapEvents {
public:
    virtual ~CapEvents() = default;
    // One protocol line, CR LF included.
    virtual void sendCapLine(std::string_view line) = 0;
    // The login did not happen (failed, or never got to start) and the user required it: end
    // the connection for good.
    virtual void saslRequiredFailed() = 0;
    // The server advertised a strict transport security policy.
    virtual void stsAdvertised(const StsPolicy& policy) = 0;
    // The negotiation no longer holds the registration open (CAP END went out, or the server
    // welcomed us): lines held back meanwhile may go.
    virtual void negotiationEnded() = 0;
};

class CapNegotiation {
public:
    // Seconds of silence before the negotiation, or the authentication, is given up.
    static constexpr int kCapTimeoutSeconds = 10;
    static constexpr int kSaslTimeoutSeconds = 15;
    static constexpr size_t kMaxOffered = 128;
    static constexpr size_t kMaxLsLines = 64;
    static constexpr size_t kMaxNameBytes = 64;
    static constexpr size_t kMaxValueBytes = 1024;

    // What this connection authenticates with.
    struct Credentials {
        std::string accountUtf8;   // empty: no SASL
        std::string passwordUtf8;  // for PLAIN
        bool certificate = false;  // a client certificate is presented: EXTERNAL
        bool required = false;     // a failure ends the connection
        // Shown in the status window when SASL starts: where the password was kept.
        std::string passwordPlaceNoteUtf8;
    };

    enum class Phase { Off, Listing, Requesting, Authenticating, Done };

    CapNegotiation(CapEvents& events, LineStore& statusLog);
    ~CapNegotiation();

    // The clock of the time-outs; nullptr: a timer of the event loop.
    void setTicker(SecondTicker* ticker);

    // A new connection: sends "CAP LS 302".
    void start(Credentials credentials);
    // The connection is gone: nothing of it is kept.
    void reset();
    // The server welcomed us (001): the registration is over, whatever was still open.  False
    // when the connection was ended instead, the login the user required not being done.
    bool welcomed();

    // A parsed line; true when it was ours (CAP, and the numerics of CAP and SASL).
    bool handle(const ParsedLine& line);
    // AUTHENTICATE lines, which the general parser does not take (no prefix, or too few
    // fields): the raw line, CR LF included.  True when it was one.
    bool handleRaw(std::string_view line);
    // One second passed (the ticker's tick).
    void tick();
    // While the negotiation holds the registration open, the server refuses other commands
    // (a JOIN typed early): true when `line` has to wait for negotiationEnded.  Registration,
    // CAP, AUTHENTICATE, PONG and QUIT lines never wait.
    bool holdsBack(std::string_view line) const;

    Phase phase() const { return phase_; }
    bool enabled(std::string_view capability) const;
    std::vector<std::string> enabledList() const;
    // The value the server offered a capability with ("" without a value); nothing when the
    // capability was not offered.
    std::optional<std::string> offered(std::string_view capability) const;
    size_t offeredCount() const { return offered_.size(); }

private:
    void onCap(const ParsedLine& line);
    void onLs(const ParsedLine& line);
    void onAck(std::string_view list);
    void onNew(std::string_view list);
    void onDel(std::string_view list);
    bool onNumeric(const ParsedLine& line, int number);
    void onAuthenticate(std::string_view argument);
    void addOffered(std::string_view list);
    void request();
    void requestFrom(const std::vector<std::string>& names);
    void startSasl();
    void saslSucceeded(std::string_view account);
    void saslFailed();
    // The user named an account and asked for the connection to end without a login.
    bool loginRequired() const;
    // The negotiation ended without a login: the registration goes on, unless one is required.
    void finishOrEnd();
    // A required login did not happen: says so and ends the connection.
    void endWithoutLogin();
    void finish();
    void waitFor(int seconds);
    void noteSts();

    CapEvents& events_;
    LineStore& statusLog_;
    ChosenTicker ticker_;

    Phase phase_ = Phase::Off;
    Credentials credentials_;
    std::vector<std::pair<std::string, std::string>> offered_;
    std::vector<std::string> enabled_;
    std::vector<std::string> requested_;  // names of our own list only
    size_t lsLines_ = 0;
    bool lsTruncatedNoted_ = false;
    bool endSent_ = false;
    bool authenticatedNoted_ = false;
    bool payloadSent_ = false;
    bool stsNoted_ = false;
    bool welcomed_ = false;
    std::string mechanism_;
    int secondsLeft_ = 0;
};

}  // namespace quib
