#pragma once
// How fast lines leave for the server.  Servers drop a client that sends faster than they read
// ("Excess Flood": about 20 unread lines on common networks), so a paste or a burst of replies
// goes out as a few lines at once, then one line per interval, the way other clients pace.
//
// Three classes, each kept in order:
//  - Urgent: what keeps the connection alive or registered (PONG, CAP, AUTHENTICATE, NICK,
//    PASS, USER, QUIT).  Never waits and takes nothing from the allowance.
//  - Normal: everything else the user or the program sends.
//  - Automatic: replies to others' CTCP queries (a NOTICE holding \x01), behind the user's own.
//
// The allowance is a bucket of `burst` lines that refills one line per `interval`.  An interval
// of zero sends everything at once (the pacing is off).  The clock is the caller's, so the
// rules are tested without waiting.
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace quib {

class SendPacer {
public:
    using Clock = std::chrono::steady_clock;
    enum class Kind { Urgent, Normal, Automatic };

    static constexpr int kDefaultBurst = 5;
    static constexpr std::chrono::milliseconds kDefaultInterval{2000};

    static Kind classify(std::string_view line);

    void setInterval(std::chrono::milliseconds interval) { interval_ = interval; }
    std::chrono::milliseconds interval() const { return interval_; }

    // True when the line may go now (the allowance is spent for it); otherwise a copy is kept
    // and comes back from takeDue() in its turn.
    bool offer(std::string_view line, Kind kind, Clock::time_point now);
    // The next line whose turn has come, if any (Normal before Automatic).
    std::optional<std::string> takeDue(Clock::time_point now);
    // When the next kept line may go; nullopt when none waits.
    std::optional<Clock::time_point> nextDue(Clock::time_point now) const;

    size_t waiting() const { return normal_.size() + automatic_.size(); }
    size_t waitingNormal() const { return normal_.size(); }
    // The user gives up what has not gone out: the normal lines kept; returns how many.
    size_t dropNormal();
    // A new connection: nothing kept, the whole allowance back.  Returns the normal lines that
    // were still waiting (the old connection never sent them).
    size_t restart(Clock::time_point now);

private:
    void refill(Clock::time_point now);
    bool spend(Clock::time_point now);

    std::chrono::milliseconds interval_ = kDefaultInterval;
    int burst_ = kDefaultBurst;
    double allowance_ = kDefaultBurst;
    std::optional<Clock::time_point> refilledAt_;
    std::deque<std::string> normal_;
    std::deque<std::string> automatic_;
};

}  // namespace quib
