/*
 * Counts each reconnection wait down on the chosen ticker and bounds registration with a
 * single-shot timer. nextWait stores the backoff's next value, onTick lowers it each second, and
 * welcomed() or stop() resets the backoff.
 */
#include "core/session/Reconnection.h"

#include <utility>

namespace quib {

Reconnection::Reconnection(Hooks hooks) : hooks_(std::move(hooks)) {
    registrationTimer_.setSingleShot(true);
    registrationTimer_.setInterval(std::chrono::milliseconds(kRegistrationTimeout));
    QObject::connect(&registrationTimer_, &QTimer::timeout,
                     [this] { hooks_.registrationTimedOut(); });
}

int Reconnection::nextWait() {
    waitLeft_ = backoff_.nextSeconds();
    return waitLeft_;
}

void Reconnection::startCountdown() {
    ticker_->start([this] { onTick(); });
}

void Reconnection::onTick() {
    if (!hooks_.waiting()) {
        ticker_->stop();
        return;
    }
    // A wait of 2: the first tick reports 1; the second reaches 0, stops the ticker and calls due.
    if (--waitLeft_ > 0) {
        hooks_.countdown(waitLeft_);
        return;
    }
    ticker_->stop();
    hooks_.due();
}

bool Reconnection::welcomed() {
    registrationTimer_.stop();
    const bool rejoining = active_;
    active_ = false;
    backoff_.reset();
    return rejoining;
}

void Reconnection::stop() {
    ticker_->stop();
    active_ = false;
    waitLeft_ = 0;
    backoff_.reset();
}

}  // namespace quib
