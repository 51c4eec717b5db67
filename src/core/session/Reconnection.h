#pragma once
// The clocks of a connection's life between attempts: after a lost connection the next attempt
// waits 2, 4, 8, ... up to 60 seconds (see ReconnectBackoff), counted down once a second on a
// ticker, until a welcome or the user ends the attempts; and the bound on how long a connected
// server may take to welcome us.  It holds no socket: the connection starts each attempt when
// told the wait is over.
#include <QTimer>
#include <chrono>
#include <functional>

#include "core/session/QtSecondTicker.h"
#include "core/session/ReconnectBackoff.h"

namespace quib {

class Reconnection {
public:
    struct Hooks {
        // The connection still waits for the next attempt; when it no longer does, the next
        // tick stops the ticker.
        std::function<bool()> waiting;
        // A second of the wait passed, with the seconds left (more than 0).
        std::function<void(int)> countdown;
        // The wait is over: the next attempt starts.
        std::function<void()> due;
        // The connected server did not welcome us in time.
        std::function<void()> registrationTimedOut;
    };

    explicit Reconnection(Hooks hooks);

    void setTicker(SecondTicker* ticker) { ticker_.choose(ticker); }
    // An established connection was lost: attempts follow until a welcome or stop().
    bool active() const { return active_; }
    void setActive(bool active) { active_ = active; }
    // The wait before the next attempt, each one longer than the last; the countdown starts
    // with startCountdown() once the connection has told of the wait.
    int nextWait();
    void startCountdown();
    // Seconds until the next attempt while a wait is counted down.
    int secondsLeft() const { return waitLeft_; }
    // The server welcomed us: the registration clock stops; true when this ends a
    // reconnection, and the waits start again from the shortest.
    bool welcomed();
    // The user ended the attempts: no countdown, and the waits start again from the shortest.
    void stop();
    // No more ticks: the connection goes away.
    void stopTicker() { ticker_->stop(); }

    // From the connect to the welcome (60 s unless a test wants another).
    static constexpr std::chrono::seconds kRegistrationTimeout{60};
    void setRegistrationTimeout(std::chrono::milliseconds timeout) {
        registrationTimer_.setInterval(timeout);
    }
    std::chrono::milliseconds registrationTimeout() const {
        return registrationTimer_.intervalAsDuration();
    }
    void startRegistrationClock() { registrationTimer_.start(); }
    void stopRegistrationClock() { registrationTimer_.stop(); }

private:
    void onTick();

    Hooks hooks_;
    bool active_ = false;
    ReconnectBackoff backoff_;
    int waitLeft_ = 0;
    ChosenTicker ticker_;
    QTimer registrationTimer_;
};

}  // namespace quib
